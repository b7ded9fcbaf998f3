#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/.

The seeds are the cases of the unit tests' tables (form lines and files,
number texts and doubles, key scripts of the sessions). Run it again after
changing a table here; the files it writes are committed.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(target, name, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    path = os.path.join(CORPUS, target, name)
    with open(path, "wb") as f:
        f.write(data)


# ---- formfile: lines and whole files -------------------------------------------

GOOD_LINES = [
    "insmode", "notopline", "lineinpflag", "insmode(whatever", "notopline,x y", "lineinpflag]",
    'actfield("FirstNo")', 'value("Sum","12.5")', 'value("Sum","")',
    'field("FirstNo",real,1,12,20)', 'field("n",int,0,0,1)', 'field("s",str,2,3,4)',
    'txtfield(1,1,8,"FirstNo")', "windowsize(12,60)", "windowstart(3,4)", "mycursord(5,6)",
    'lineinpstate("abc",7)', 'screen("s",insmode)', 'screen("s",field("x",int,1,2,3))',
    'screen("a",screen("b",windowsize(1,2)))', "windowsize(   5,  -7)",
    "windowsize(-32767,32767)", "windowsize(007,-0)", 'field("x",int,1,2,3) trailing ),( junk',
    "windowsize(1,2)\x1a\x01\xff", r'value("a","x\ny")', r'value("a","x\\y")',
    r'value("a","x\"y")', r'value("a","\t\q")', r'value("a","(x],")',
    'txtfield(0,0,3,"\xc9\xcd\xbb")', 'formula("T","(1 + 2) * -x ^ 2 ^ \\"y z\\"")',
    'format("T","#,##0.00")', 'format("T","\x9c 0.0%")', r'format("T","\\0 0.00E+00")',
    'const("rate","5 / 100")', 'notab("T")', "# a comment", "   ", "",
]

BAD_LINES = [
    "notopline ", " insmode", "Insmode", "form(1,2)", "\x1a", "(1,2)", "windowsize",
    "windowsize]1,2)", "windowsize (1,2)", "windowsize(1,2", "windowsize(1)",
    "windowsize(1,2,3)", "windowsize(1 ,2)", "windowsize(+1,2)", "windowsize(- 1,2)",
    "windowsize(-,2)", "windowsize(32768,1)", "windowsize(1,-32768)", "windowsize(1.5,2)",
    'actfield( "x")', "actfield(x)", 'actfield("x)', r'actfield("x\")', 'value("x","a\0b")',
    'field("x", real,1,2,3)', 'field("x",real ,1,2,3)', 'field("x",REAL,1,2,3)',
    "txtfield(1,2,3)", 'screen("s",)', 'screen("s",insmode()))', 'screen("s",windowsize(1,+2)))',
]

W = "windowsize(1,2)"
FILES = {
    "lf-end": W + "\n" + W + "\n",
    "no-lf-end": W + "\n" + W,
    "crlf": W + "\r\n" + W + "\r\n",
    "cr-inside": "win\rdowsize(\r1,2\r)\r\n\r",
    "empty-line-after": W + "\n\n",
    "eof-char-line": W + "\n\x1a",
    "bad-third-line": W + "\n" + W + "\nbad\n" + W + "\n",
    "crs-only": "\r\r\r",
    "lf-only": "\n",
    "state-records": 'insmode\nnotopline\nactfield("SecondNo")\nvalue("FirstNo","6")\n',
    "declared-only": 'windowsize(5,30)\nfield("FirstNo",real,0,0,10)\n'
                     'screen("s",field("Ghost",real,1,1,5))\nwindowstart(3,4)\n'
                     'mycursord(1,2)\nlineinpstate("typed",3)\nlineinpflag\n',
    # UTF-8 beyond ASCII is read as UTF-8; a stray byte makes it code page 437.
    "utf8": (W + '\ntxtfield(0,0,3,"\u00b0\u03c0\u2500")\n').encode("utf-8"),
    "utf8-bom": ("\ufeff" + W + '\ntxtfield(0,0,1,"\u00b2")\n').encode("utf-8"),
    "utf8-no-cp437": (W + '\ntxtfield(0,0,1,"\u20ac")\n' + W).encode("utf-8"),
    "utf8-stray-byte": (W + '\ntxtfield(0,0,1,"\u03c0")\n').encode("utf-8") + b"\xe3",
    # Formula fields: a form that compiles, one refused, one in a cycle.
    "formulas": 'windowsize(8,40)\nfield("A",real,0,0,10)\nfield("B",real,1,0,10)\n'
                'field("Total",real,2,0,23)\nfield("Rate %",real,3,0,23)\n'
                'field("Out",real,4,0,23)\nvalue("A","6")\nvalue("B","4.5")\n'
                'formula("Total","A * B + sqrt(A ^ 2 + B ^ 2) - -1 / 3")\n'
                'formula("Rate %","deg(atan(Total / B)) + ln(Memory + 1) ^ 2 ^ 0.5")\n'
                'formula("Out","\\"Rate %\\" * (1 + Total) / log(A)")\n',
    "formula-refused": W + '\nfield("T",real,0,0,5)\nformula("T","sqrt(1, 2) + Nope")\n',
    "formula-cycle": W + '\nfield("T",real,0,0,5)\nfield("U",real,1,0,5)\n'
                     'formula("T","U * 2")\nformula("U","1 + T")\n',
    # The functions of more than one argument, comparisons and the choice.
    "formula-language": 'windowsize(8,40)\nfield("A",real,0,0,10)\nfield("B",real,1,0,10)\n'
                        'field("C",real,2,0,23)\nfield("D",real,3,0,23)\nfield("max",real,4,0,5)\n'
                        'value("A","0")\nvalue("B","1e")\n'
                        'formula("C","if(A = 0, B / 3, 1 / A) + round(2.675, 2) - mod(-7, 3)")\n'
                        'formula("D","min(C, max, 2E*3) <> max(floor(C), ceil(-B), round(C))'
                        ' + asin(1) - acos(B) + (A <= B) * (A >= B) + (1 < 2) + (A > B)")\n',
    "formula-chained": W + '\nfield("T",real,0,0,5)\nformula("T","1 < 2 < 3")\n',
    "formula-arguments": W + '\nfield("T",real,0,0,5)\nformula("T","if(1, 2) + round(1, 2, 3)")\n',
    # Texts, ranges, the logic functions, constants, formats, notab, comments.
    "formula-writing": '# a budget\n\nwindowsize(8,40)\nconst("k","2 * pi")\n'
                       'field("A",real,0,0,10)\nfield("B",real,1,0,10)\nfield("T",str,2,0,10)\n'
                       'field("S",real,3,0,12)\nfield("W",str,4,0,30)\nvalue("A","6")\n'
                       "formula(\"S\",\"sum(A:T) + count(A, B) + average(A:B) + min(A:B, k)"
                       " + max(B:A) + choose(A - 5, 1, 2) + and(A, or(B, 0), not(B))"
                       " + isblank(B) + if(A > 9, 1, blank())\")\n"
                       "formula(\"W\",\"if(A < S, 'less', 'more') & ' by ' & (S - A) & T\")\n"
                       'format("S","#,##0.00")\n  # indented\nnotab("S")\n',
    "formula-writing-refused": W + '\nfield("T",real,0,0,5)\nformula("T","\'a\' & sum(T:T)")\n',
    "format-refused": W + '\nfield("T",real,0,0,5)\nformula("T","1")\nformat("T","abc")\n',
}


def formfile():
    for i, line in enumerate(GOOD_LINES):
        write("formfile", "line-good-%02d" % i, line)
    for i, line in enumerate(BAD_LINES):
        write("formfile", "line-bad-%02d" % i, line)
    for name, content in FILES.items():
        write("formfile", "file-" + name, content)
    # The deepest nesting of screen records that loads, and one too deep.
    for depth in (64, 65):
        write("formfile", "line-screens-%d" % depth,
              'screen("s",' * depth + "insmode" + ")" * depth)
    shutil.copyfile(os.path.join(ROOT, "forms", "QUINTARO.FMT"),
                    os.path.join(CORPUS, "formfile", "file-shipped"))
    for example in ("LOAN", "OHM", "TRIANGLE", "UNITS", "BUDGET"):
        shutil.copyfile(os.path.join(ROOT, "forms", "examples", example + ".FMT"),
                        os.path.join(CORPUS, "formfile", "file-example-" + example.lower()))
    shutil.copyfile(os.path.join(ROOT, "tests", "e2e", "forms", "minimal.fmt"),
                    os.path.join(CORPUS, "formfile", "file-minimal"))


# ---- numtext: number texts and the bits of doubles ------------------------------

TEXTS = [
    "12", "  12  ", "-3.5", ".5", "5.", "007", "1e3", "1E-3", "1e", "1e+", "1e-", "1E+2", "0-5",
    "000-7.25", "-.5", "0", "00", "0.", "1e400", "-1e400", "1e-400", "1.E+09", "6.25e-1 ", "0e",
    "-0", "0-0", "-0.000", "-0e99999", "0-", "0.1", "9007199254740993",
    "1.7976931348623158e308", "2.2250738585072014e-308", "2.2250738585072013e-308",
    "1.797693134862315907e308", "1.797693134862315908e308", "115292150460684697512",
    "1152921504606846976e2", "1.15292150460684697699999", "1e99999999999999999999",
    "1e-99999999999999999999", "", "   ", "+5", "-", ".", "--5", "1.2.3", "12x", "1 2", "e5",
    "-e5", "1e5x", "1\t", "1e+-5", "1e5.", "0x10", " - 5", "inf", "nan", "1,5", "-.",
    "0.33333333333", "-0.00000000012345678901", "-1.2345678901E-100", "1.7976931349E+308",
]

DOUBLES = [
    0.0, -0.0, 6.0, -7.25, 0.5, 100.0, 1.0 / 3, 2.0 / 3, 3.141592653589793, 999999999.0, 1e9,
    1.5e10, 123456789012.0, 1e-10, 9.9e-11, 1e100, 999999999.999, 0.1, 12345678900.5,
    99999999999.5, 5e-324, 1.7976931348623157e308, -1.2345678901e-10, float("inf"),
    float("-inf"),
]


def numtext():
    for i, text in enumerate(TEXTS):
        write("numtext", "text-%02d" % i, text)
    for i, x in enumerate(DOUBLES):
        write("numtext", "double-%02d" % i, struct.pack("<d", x))
    write("numtext", "double-allones", b"\xff" * 8)
    write("numtext", "double-quietnan", struct.pack("<Q", 0x7FF8 << 48))


# ---- engine: key scripts on the shipped form and on small forms ------------------

TAB, ENTER, BDEL = "\t", "\r", "\b"
HOME, END, UP, DOWN = "\0\x47", "\0\x4f", "\0\x48", "\0\x50"
LEFT, RIGHT, INS, DEL = "\0\x4b", "\0\x4d", "\0\x52", "\0\x53"
BTAB, CTRLLEFT, CTRLRIGHT, F10 = "\0\x0f", "\0\x73", "\0\x74", "\0\x44"


def click(row, col):
    return "\0\xff" + chr(row) + chr(col)


SCRIPTS = {
    "typed-operands": "6" + TAB + "4",
    "store-and-recall": "6" + TAB + "4" + HOME + DOWN + DOWN + DOWN + ENTER + HOME + TAB + ENTER,
    "f10-refused": "6x" + F10 + BDEL + F10,
    "insert-mode": "12345" + HOME + INS + "9" + LEFT + DEL + BDEL,
    "walk": TAB * 5 + BTAB * 3 + END + CTRLLEFT + CTRLRIGHT + RIGHT * 30 + UP,
    "clicks": click(3, 16) + "7" + click(6, 20) + ENTER + click(0, 0),
    "overflow-1023": "1e200" + TAB + "1e200",
    "tiny-angle-1014": "1e-307",
    "infinite-log-1021": "1e400",
    "pi-into-memory": HOME + DOWN * 6 + ENTER + HOME + ENTER,
}


def formtail(statusline, rows, cols, fields, insmode=False):
    """The bytes the engine target reads from the end of its input for a
    random form: FuzzedDataProvider takes integers from the back, one byte
    for each range below 256."""
    names = ["FirstNo", "SecondNo", "Memory", "Mult", "Sum", "Dif", "Quo", "QuR", "XtoY",
             "YtoX", "YrtX", "Pi", "EtoX", "LnX", "LogX", "SinX", "CosX", "TanX", "AcTX", "date",
             "time", "a", "b", "firstno", "Memory "]
    taken = [1, int(statusline), 1, rows, cols - (27 if statusline else 0), len(fields) - 1]
    for name, typ, row, col, length in fields:
        taken += [names.index(name), ["int", "str", "real"].index(typ), row, col, length]
    taken += [0, 0, int(insmode)]  # no fixed texts, no values
    return bytes(reversed(taken))


FORMS = {
    "minimal": formtail(False, 5, 30, [("FirstNo", "real", 1, 2, 23)]),
    "status": formtail(True, 6, 40, [("a", "str", 1, 10, 8), ("b", "int", 3, 10, 3)]),
    "small-calc": formtail(False, 8, 50, [
        ("FirstNo", "real", 0, 0, 10), ("SecondNo", "real", 0, 20, 10),
        ("Memory", "real", 2, 0, 10), ("Mult", "real", 3, 0, 10), ("Quo", "real", 3, 20, 5),
        ("LnX", "real", 4, 0, 12), ("SinX", "real", 5, 0, 12), ("XtoY", "real", 6, 0, 12)]),
}


def engine():
    for name, keys in SCRIPTS.items():
        write("engine", "shipped-" + name, keys.encode("latin-1") + b"\0")
    for form, tail in FORMS.items():
        for name in ("typed-operands", "insert-mode", "walk", "overflow-1023"):
            write("engine", form + "-" + name, SCRIPTS[name].encode("latin-1") + tail)


# ---- keyparser: what terminals send --------------------------------------------

TERMINAL_INPUT = {
    "xterm-keys": "\x1b[A\x1bOB\x1b[1;5D\x1b[1;2P\x1b[15;3~\x1b[23;2~\x1b[Z\x1bOq",
    "linux-keys": "\x1b[[A\x1b[[E\x1b[1~\x1b[4~\x1b[25~\x1b[G",
    "rxvt-keys": "\x1b[7~\x1b[8^\x1b[3$\x1b[6@\x1b[a\x1bOd\x1b\x1b[11~",
    "screen-alt": "\x1b\x1bOP\x1b\x1b[D\x1b\x1b\x1ba",
    "mouse": "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[M !!\x1b[32;4;5M",
    "replies": "\x1b[?1;2c\x1b[>0;276;0c\x1b[12;40R\x1b[1;2$y\x1b[I\x1b[O",
    "strings": "\x1b]11;rgb:ffff/ffff/dddd\x07\x1bP>|xterm(388)\x1b\\\x1b_Gi=1;OK\x1b\\"
               "\x1b^pm\x1b\\\x1bXsos\x18\x1b]52;c;MTIz\x1a",
    "utf8": "\xc3\xa9\xe2\x94\x82\xf0\x9f\x98\x80\xc0\xaf\xed\xa0\x80\xe2\x86\x90",
    "controls": "\r\n\t\x08\x7f\x00\x01\x03\x1a\x1c",
    "paste": "\x1b[200~12+3\x1b[201~",
}


def keyparser():
    for name, text in TERMINAL_INPUT.items():
        # The first byte: UTF-8 on in the raw reading.
        write("keyparser", name, "\x01" + text)
        write("keyparser", name + "-8bit", "\x00" + text)


# ---- paste: bracketed pastes among keys -----------------------------------------

PASTES = {
    "plain": "1\x1b[200~3.14\n\x1b[201~2",
    "controls": "\x1b[200~1\n2\t3\x1b4\r5\x7f6\x00\x1b[201~",
    "utf8": "\x1b[200~\xcf\x80\xc2\xb0\xe2\x82\xac\xe2\x86\x90\xc0\xaf\x1b[201~",
    "near-misses": "\x1b[20~\x1b[2001~\x1b[200~\x1b[20\x1b[201\x1b[200~\x1b[201~",
    "two": "\x1b[200~a\x1b[201~\x1b[A\x1b[200~b\x1b[201~",
    "unterminated": "\x1b[200~77\r",
    "long": "\x1b[200~" + "1234567890" * 120 + "\x1b[201~",
}


def paste():
    for name, text in PASTES.items():
        write("paste", name, "\x01" + text)
        write("paste", name + "-8bit", "\x00" + text)


def main():
    for target in ("formfile", "numtext", "engine", "keyparser", "paste"):
        shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)
        os.makedirs(os.path.join(CORPUS, target))
    formfile()
    numtext()
    engine()
    keyparser()
    paste()


if __name__ == "__main__":
    main()
