#!/usr/bin/env python3
"""Writes the standard report definitions of reports/ (run from the repository root).

The files are kept in the repository; edit this script and run it again rather than editing
the definitions by hand, so that the lists keep one look.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reports")
MONEY = "9,999,999.99"
HEAD_FONT = {"bold": True}


def page(landscape):
    return {"paper": "A4", "orientation": "landscape" if landscape else "portrait",
            "margins": {"left": 15, "top": 12, "right": 15, "bottom": 12}}


def width(landscape):
    return 267 if landscape else 180


def head(title, landscape, variables, columns):
    """Page head: school, title, the caller's headings, date and page, the column captions."""
    w = width(landscape)
    els = [
        {"type": "variable", "name": "Schule", "width": w - 60, "font": {"size": 10, "bold": True}},
        {"type": "date", "text": "Stand: %1", "x": w - 60, "width": 60, "align": "right"},
        {"type": "text", "text": title, "y": 5, "width": w - 60, "font": {"size": 13, "bold": True}},
        {"type": "pageNumber", "text": "Seite %1 von %2", "x": w - 60, "y": 6, "width": 60, "align": "right"},
    ]
    y = 12
    for v in variables:
        els.append({"type": "variable", "name": v, "y": y, "width": w, "canGrow": False})
        y += 5
    y += 1
    els.append({"type": "box", "y": y, "width": w, "height": 5.5, "fill": "#e4e4e4", "lineWidth": 0.1})
    for c in columns:
        el = {"type": "text", "text": c["caption"], "x": c["x"] + 0.5, "y": y + 1, "width": c["w"] - 1,
              "font": HEAD_FONT}
        if c.get("right"):
            el["align"] = "right"
            el["width"] = c["w"] - 3
        els.append(el)
    return {"height": y + 7, "elements": els}


def date_text(field):
    """A date kept as text, blank when it is empty ("  .  .    ")."""
    return "IIF(EMPTY(CTOD(%s)),'',%s)" % (field, field)


def detail(columns):
    els = []
    for c in columns:
        el = {"type": "field", "expression": c["expr"], "x": c["x"] + 0.5, "width": c["w"] - 1}
        if c.get("picture"):
            el["picture"] = c["picture"]
        if c.get("right"):
            el["align"] = "right"
            el["width"] = c["w"] - 3
        if c.get("grow"):
            el["canGrow"] = True
        els.append(el)
    return {"height": 4.5, "elements": els}


def layout(columns):
    """Column positions from their widths."""
    x = 0
    cols = []
    for c in columns:
        c = dict(c)
        c["x"] = x
        x += c["w"]
        cols.append(c)
    return cols


def sums(columns, label, y=1, bold=False, landscape=False, line=True, count=False):
    """A line of sums under the columns that carry a sum."""
    w = width(landscape)
    els = []
    if line:
        els.append({"type": "line", "y": 0.5, "width": w, "lineWidth": 0.2})
    els.append({"type": "field" if "'" in label or "(" in label else "text",
                ("expression" if "'" in label or "(" in label else "text"): label,
                "x": 0.5, "y": y, "width": 120, "font": {"bold": bold}})
    if count:
        els.append({"type": "count", "x": 75, "y": y, "width": 20, "font": {"bold": bold}})
    for c in columns:
        if c.get("sum"):
            els.append({"type": "sum", "expression": c["expr"], "picture": MONEY, "x": c["x"] + 0.5, "y": y,
                        "width": c["w"] - 3, "align": "right", "font": {"bold": bold}})
    return {"height": y + 5, "elements": els}


def report(name, title, table, columns, landscape=False, variables=(), groups=(), relations=(),
           total="Gesamtsumme", count_total=False):
    cols = layout(columns)
    defn = {
        "format": "report-definition",
        "version": 1,
        "kind": "list",
        "title": title,
        "page": page(landscape),
        "font": {"face": "Arial", "size": 8.5},
        "table": table,
        "variables": {v: "" for v in ("Schule",) + tuple(variables)},
        "bands": {
            "pageHeader": head(title, landscape, variables, cols),
            "detail": detail(cols),
        },
    }
    if relations:
        defn["relations"] = list(relations)
    if groups:
        defn["groups"] = []
        for g in groups:
            gd = {"name": g["name"], "expression": g["expr"], "repeatHeader": True,
                  "newPage": g.get("newPage", False),
                  "header": {"height": 6, "elements": [
                      {"type": "field", "expression": g["caption"], "y": 1, "width": width(landscape),
                       "font": {"bold": True}}]},
                  "footer": sums(cols, g["footer"], landscape=landscape, count=g.get("count", False))}
            gd["footer"]["height"] += 2
            defn["groups"].append(gd)
    if total:
        rf = sums(cols, total, y=2, bold=True, landscape=landscape, count=count_total)
        rf["elements"].insert(0, {"type": "box", "y": 0.5, "width": width(landscape), "height": 6.5,
                                  "fill": "#eeeeee", "lineWidth": 0.1})
        rf["elements"] = [e for e in rf["elements"] if e.get("type") != "line"]
        rf["height"] = 9
        defn["bands"]["reportFooter"] = rf
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(defn, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)

    # Budget accounts.
    accounts = [
        {"caption": "Haushaltsstelle", "expr": "SUBSTR(KONTO,1,15)", "w": 32},
        {"caption": "Bezeichnung", "expr": "SUBSTR(KONTO,17,11)", "w": 30},
        {"caption": "Ansatz", "expr": "V_BETR", "w": 28, "picture": MONEY, "right": True, "sum": True},
        {"caption": "Gebucht", "expr": "B_BETR", "w": 28, "picture": MONEY, "right": True, "sum": True},
        {"caption": "Rest", "expr": "R_BETR", "w": 28, "picture": MONEY, "right": True, "sum": True},
        {"caption": "Letzte Buchung", "expr": date_text("L_BUCH"), "w": 34, "right": True},
    ]
    etat1 = {"alias": "ETAT1", "file": "ETAT1.DBF", "order": "ETAT1"}
    report("ETAT1_1.RPT", "Etat-Gesamtüberblick", etat1, accounts, variables=("Header",),
           groups=[{"name": "Haushaltsstelle", "expr": "SUBSTR(KONTO,1,4)",
                    "caption": "'Haushaltsstelle ' + SUBSTR(KONTO,1,4)",
                    "footer": "'Zwischensumme ' + SUBSTR(KONTO,1,4)"}])
    report("ETAT1_2.RPT", "Etat-Gesamtüberblick", etat1, accounts, variables=("Header",))

    # Bookings, one file per order of the journal.
    bookings = [
        {"caption": "Datum", "expr": date_text("B_DATUM"), "w": 20},
        {"caption": "Haushaltsstelle", "expr": "SUBSTR(KONTO,1,15)", "w": 30},
        {"caption": "Konto", "expr": "SUBSTR(KONTO,17,11)", "w": 24},
        {"caption": "Empfänger", "expr": "EMPF", "w": 34},
        {"caption": "Leistung", "expr": "LEISTUNG", "w": 42, "grow": True},
        {"caption": "Rechnungs-Nr.", "expr": "RECHN_NR", "w": 32},
        {"caption": "Rechn.-Datum", "expr": date_text("R_DATUM"), "w": 22},
        {"caption": "Käufer", "expr": "KAEUFER", "w": 14},
        {"caption": "Betrag", "expr": "BETRAG", "w": 30, "picture": MONEY, "right": True, "sum": True},
    ]
    orders = [("DATUM", None), ("HHST", ("SUBSTR(KONTO,1,4)", "'Haushaltsstelle ' + SUBSTR(KONTO,1,4)",
                                         "'Summe Haushaltsstelle ' + SUBSTR(KONTO,1,4)")),
              ("KONTOBEZ", ("SUBSTR(KONTO,5,16)", "'Konto ' + TRIM(KONTO)", "'Summe ' + TRIM(SUBSTR(KONTO,17,11))")),
              ("EMPF", None), ("LEISTUNG", None), ("BETRAG", None), ("RDATUM", None)]
    for n, (tag, group) in enumerate(orders, start=1):
        groups = []
        if group:
            groups = [{"name": tag, "expr": group[0], "caption": group[1], "footer": group[2]}]
        report("ETAT2_%d.RPT" % n, "Etat-Buchungen", {"alias": "ETAT2", "file": "ETAT2.DBF", "order": tag},
               bookings, landscape=True, variables=("Header2",), groups=groups)

    # Suppliers.
    suppliers = [
        {"caption": "Kürzel", "expr": "KUERZEL", "w": 14},
        {"caption": "Lieferant", "expr": "LIEFERER", "w": 44},
        {"caption": "Straße", "expr": "STRASSE", "w": 54},
        {"caption": "PLZ", "expr": "PLZ", "w": 14},
        {"caption": "Ort", "expr": "ORT", "w": 40},
        {"caption": "Telefon", "expr": "TELEFON", "w": 32},
        {"caption": "Fax", "expr": "FAX", "w": 32},
        {"caption": "Kunden-Nr.", "expr": "KUNDEN_NR", "w": 28},
    ]
    report("ETAT3.RPT", "Etat-Lieferanten", {"alias": "ETAT3", "file": "ETAT3.DBF", "order": "ETAT3"},
           suppliers, landscape=True, total="Anzahl Lieferanten:", count_total=True)

    # Inventory: the whole list and the teachers' list per order.
    inventory = [
        {"caption": "Fach", "expr": "FACH", "w": 14},
        {"caption": "Arch.-Nr.", "expr": "ARCH_NR", "w": 18},
        {"caption": "Titel", "expr": "TITEL", "w": 58, "grow": True},
        {"caption": "Art", "expr": "ART", "w": 32},
        {"caption": "Standort", "expr": "ORT", "w": 32},
        {"caption": "Kl.", "expr": "KL_ST", "w": 10},
        {"caption": "Menge", "expr": "MENGE", "w": 12, "picture": "999", "right": True},
        {"caption": "Kaufdatum", "expr": date_text("WANN"), "w": 20},
        {"caption": "Ausgesch.", "expr": date_text("RAUS"), "w": 19},
        {"caption": "Preis EUR", "expr": "PREIS_EU", "w": 24, "picture": MONEY, "right": True},
        {"caption": "Wert EUR", "expr": "WERT_EU", "w": 26, "picture": MONEY, "right": True, "sum": True},
    ]
    teachers = [
        {"caption": "Arch.-Nr.", "expr": "ARCH_NR", "w": 20},
        {"caption": "Titel", "expr": "TITEL", "w": 70, "grow": True},
        {"caption": "Autor", "expr": "AUTOR", "w": 36},
        {"caption": "Art", "expr": "ART", "w": 36},
        {"caption": "Standort", "expr": "ORT", "w": 36},
        {"caption": "Kl.", "expr": "KL_ST", "w": 12},
        {"caption": "Menge", "expr": "MENGE", "w": 14, "picture": "999", "right": True},
        {"caption": "Kaufdatum", "expr": date_text("WANN"), "w": 22},
        {"caption": "Lernbereich", "expr": "LP_BER", "w": 21},
    ]
    subject = {"alias": "INV_FACH", "file": "INV_FACH.DBF", "order": "FACH", "key": "FACH"}
    by_subject = {"name": "Fach", "expr": "FACH",
                  "caption": "'Fach ' + TRIM(FACH) + ': ' + TRIM(INV_FACH->BEZEICHN)",
                  "footer": "'Summe Fach ' + TRIM(FACH)"}
    by_room = {"name": "Standort", "expr": "ORT", "caption": "'Standort ' + TRIM(ORT)",
               "footer": "'Summe Standort ' + TRIM(ORT)"}
    inv_groups = {1: [by_subject], 2: [by_room], 3: [by_subject], 4: [], 5: []}
    for n in range(1, 6):
        table = {"alias": "INVENTAR", "file": "INVENTAR.DBF", "order": "INVENT%d" % n}
        report("INVENT%d.RPT" % n, "Inventar", table, inventory, landscape=True,
               variables=("Header1", "Header2"), groups=inv_groups[n], relations=[subject])
        lgroups = [dict(g, newPage=True, count=True, footer="'Anzahl Positionen Fach ' + TRIM(FACH)")
                   for g in inv_groups[n] if g is by_subject]
        if n == 2:
            lgroups = [dict(by_room, count=True, footer="'Anzahl Positionen Standort ' + TRIM(ORT)")]
        report("INVENT%dL.RPT" % n, "Inventar (Lehrer)", table, teachers, landscape=True,
               variables=("Header1", "Header2"), groups=lgroups, relations=[subject],
               total="Anzahl Positionen:", count_total=True)

    # Definition lists of the inventory.
    report("FachDef.RPT", "Fachdefinitionen", {"alias": "INV_FACH", "file": "INV_FACH.DBF", "order": "FACH"},
           [{"caption": "Fach", "expr": "FACH", "w": 24},
            {"caption": "Bezeichnung", "expr": "BEZEICHN", "w": 70},
            {"caption": "Letzte Nummer", "expr": "LAST_NUM", "w": 50},
            {"caption": "Stellen", "expr": "NR_LAENGE", "w": 20, "picture": "99", "right": True}],
           total="Anzahl Fächer:", count_total=True)
    report("RaumDef.RPT", "Standortdefinitionen", {"alias": "INV_RAUM", "file": "INV_RAUM.DBF", "order": "INV_RAUM"},
           [{"caption": "Standort", "expr": "RAUM", "w": 100}], total="Anzahl Standorte:", count_total=True)
    report("ArtDef.RPT", "Artdefinitionen", {"alias": "INV_ART", "file": "INV_ART.DBF", "order": "INV_ART"},
           [{"caption": "Art", "expr": "ART", "w": 100}], total="Anzahl Arten:", count_total=True)

    # The workstations' user logs.
    log = [
        {"caption": "Anmeldung", "expr": "IIF(EMPTY(SDATUM),'',DTOC(SDATUM))", "w": 26},
        {"caption": "Uhrzeit", "expr": "STZEIT", "w": 18},
        {"caption": "Wochentag", "expr": "TAG", "w": 26},
        {"caption": "Benutzer", "expr": "BENUTZER", "w": 40},
        {"caption": "Abmeldung", "expr": "IIF(EMPTY(EDATUM),'',DTOC(EDATUM))", "w": 26},
        {"caption": "Uhrzeit", "expr": "EZEIT", "w": 18},
    ]
    for n in range(1, 6):
        report("!PROTOK%d.RPT" % n, "Computer %d: Benutzerprotokoll" % n,
               {"alias": "QX%dLOG" % n, "file": "QX%dLOG.DBF" % n, "order": ""}, log,
               total="Einträge:", count_total=True)


if __name__ == "__main__":
    main()
