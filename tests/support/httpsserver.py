#!/usr/bin/env python3
# A small HTTPS server for the network tests, on 127.0.0.1 only. It serves files of a folder under
# /files/ and a few misbehaving answers; it prints its port, and it ends by itself after its
# lifetime or when its parent closes stdin.
#   httpsserver.py DOCROOT CERT KEY LIFETIME_SECONDS
import http.server
import os
import ssl
import sys
import threading
import time

docroot, cert, key, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, code, length, extra=()):
        self.send_response(code)
        self.send_header("Content-Length", str(length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()

    def do_GET(self):
        path = self.path.split("?")[0]
        try:
            if path.startswith("/status/"):
                body = b"<html>error page</html>"
                self.head(int(path[len("/status/"):]), len(body))
                self.wfile.write(body)
            elif path.startswith("/redirect/"):
                self.head(302, 0, [("Location", "/" + path[len("/redirect/"):])])
            elif path == "/redirect-http":
                port = self.server.server_address[1]
                self.head(302, 0, [("Location", "http://127.0.0.1:%d/files/a.txt" % port)])
            elif path == "/slow":
                # 2,000 bytes in ten blocks over about a third of a second.
                self.head(200, 2000)
                for _ in range(10):
                    self.wfile.write(b"s" * 200)
                    self.wfile.flush()
                    time.sleep(0.03)
            elif path == "/stall":
                self.head(200, 1000)
                self.wfile.write(b"t" * 100)
                self.wfile.flush()
                time.sleep(6)
            elif path == "/silent":
                time.sleep(6)
            elif path == "/truncated":
                self.head(200, 1000)
                self.wfile.write(b"u" * 500)
                self.wfile.flush()
                self.close_connection = True
            elif path.startswith("/files/"):
                name = os.path.normpath(path[len("/files/"):]).lstrip("/")
                full = os.path.join(docroot, name)
                if name.startswith("..") or not os.path.isfile(full):
                    self.head(404, 0)
                    return
                with open(full, "rb") as f:
                    body = f.read()
                self.head(200, len(body))
                self.wfile.write(body)
            else:
                self.head(404, 0)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True


def watch_stdin():
    try:
        sys.stdin.read()
    finally:
        os._exit(0)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
threading.Thread(target=watch_stdin, daemon=True).start()
threading.Timer(lifetime, lambda: os._exit(0)).start()
print(server.server_address[1], flush=True)
server.serve_forever()
