#!/usr/bin/env python3
"""The scan benchmarks' mail: a "From " mailbox of about MEGABYTES megabytes (DATA/MBOX/BIG.MBX,
some 2.2 KB a message, so that 134 MB hold about 60 000 messages) and a folder of FILES header-only
files named 1 to FILES like an MH folder (DATA/MH), so that GNU mailutils' frm reads the same
files as Postlet. The mail is made once: DATA/.made marks it done, and a later call leaves it.

  make_mail.py DATA MEGABYTES FILES
"""
# Mail that looks like a working mailbox: several Received lines, folded headers, sender styles
# with and without display names, encoded words, read and unread Status lines, header lines of
# more than 255 characters, and bodies of various lengths.
import os
import random
import shutil
import sys

data, megabytes, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
if os.path.exists(f"{data}/.made"):
    sys.exit(0)
shutil.rmtree(data, ignore_errors=True)
os.makedirs(f"{data}/MBOX", exist_ok=True)
os.makedirs(f"{data}/MH", exist_ok=True)
rng = random.Random(1996)
words = ("mail post letter notice meeting report budget weekly plan draft review summer winter "
         "project server office coffee lunch release schedule question answer minutes agenda "
         "invoice travel update status network printer backup ticket").split()
first = "Alice Bob Carol Dave Erin Frank Grace Heidi Ivan Judy Karl Lena Mia Nora Olga Pat".split()
last = "Example Builder Dyke Miller Smith Jones Berg Novak Rossi Weber Costa Silva".split()

def sender(i):
    name = f"{rng.choice(first)} {rng.choice(last)}"
    addr = f"{name.split()[0].lower()}.{i % 997}@example{i % 7}.org"
    style = i % 5
    if style == 0: return addr, f"{name} <{addr}>"
    if style == 1: return addr, f"\"{name}\" <{addr}>"
    if style == 2: return addr, f"{addr} ({name})"
    if style == 3: return addr, f"=?ISO-8859-1?Q?{name.replace(' ', '_')}_M=FCller?= <{addr}>"
    return addr, f"<{addr}>"

def subject(i):
    text = " ".join(rng.choice(words) for _ in range(rng.randint(2, 9)))
    kind = i % 6
    if kind == 0: return f"=?UTF-8?B?w6l0w6k=?= {text}"
    if kind == 1: return f"Re: =?ISO-8859-1?Q?Caf=E9?= {text}"
    if kind == 2: return f"{text}\n {' '.join(rng.choice(words) for _ in range(6))}"
    return text

def date(i):
    return f"Mon, {1 + i % 28} Mar 1996 {i % 24:02d}:{i % 60:02d}:{(i * 7) % 60:02d} +0100"

def header(i, envelope):
    addr, frm = sender(i)
    lines = []
    if envelope:
        lines.append(f"From {addr} Mon Mar  4 {i % 24:02d}:{i % 60:02d}:00 1996")
        lines.append(f"Return-Path: <{addr}>")
        for hop in range(rng.randint(2, 4)):
            lines.append(f"Received: from mx{hop}.example{i % 7}.org (mx{hop}.example{i % 7}.org "
                         f"[192.0.2.{hop + 1}])\n\tby mail.example.net with ESMTP id {i:08X}{hop}\n"
                         f"\tfor <you@example.net>; {date(i)}")
    lines.append(f"From: {frm}")
    lines.append("To: you@example.net")
    if i % 11 == 0:
        lines.append("X-Trace: " + "".join(rng.choice("abcdef0123456789") for _ in range(300)))
    lines.append(f"Subject: {subject(i)}")
    lines.append(f"Date: {date(i)}")
    lines.append(f"Message-ID: <{i:08d}.{rng.randrange(1 << 30):x}@example{i % 7}.org>")
    lines.append("MIME-Version: 1.0")
    lines.append("Content-Type: text/plain; charset=ISO-8859-1")
    if envelope:
        lines.append("Status: RO" if i % 3 == 0 else "Status: O")
    return "\n".join(lines) + "\n"

def body():
    out = []
    for _ in range(rng.choice((4, 8, 12, 24, 40))):
        if rng.random() < 0.02:
            out.append(" ".join(rng.choice(words) for _ in range(80)))
        else:
            out.append(" ".join(rng.choice(words) for _ in range(rng.randint(6, 12))))
    return "\n".join(out) + "\n"

target = megabytes * 1_000_000
written = 0
with open(f"{data}/MBOX/BIG.MBX", "w", encoding="latin-1", newline="\n") as box:
    i = 0
    while written < target:
        message = header(i, True) + "\n" + body() + "\n"
        box.write(message)
        written += len(message)
        i += 1
for n in range(1, files + 1):
    with open(f"{data}/MH/{n}", "w", encoding="latin-1", newline="\n") as f:
        # A header and a line of text, as PMail's new-mail files hold; frm wants the blank line.
        f.write(header(n, False) + "\nSee the attached notice.\n")
open(f"{data}/.made", "w").close()
