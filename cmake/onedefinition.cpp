// Linked with every object file of the program's libraries; it only has to link (cmake/vz.cmake).
int main() { return 0; }
