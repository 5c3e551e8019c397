"""The other mail client of the Maildir interoperability test, written with Python's own mailbox module.

    maildir_interop.py create <account dir>   a Maildir++ account with flags in new/ and cur/
    maildir_interop.py touch <account dir>    flag, unflag and read messages as another client does
    maildir_interop.py read <account dir>     every message as the module reads it, as JSON on stdout
"""

import json
import mailbox
import os
import sys


def message(message_id, subject, received=None):
    lines = []
    if received:
        lines.append("Received: from mx.example.org by imap.example.org\n\tfor <claire@example.org>; "
                     + received)
    lines += ["From: Jean <jean@example.org>", "Subject: " + subject,
              "Message-ID: <" + message_id + ">", "", "Bonjour, " + subject + ".", ""]
    return "\n".join(lines)


def add(box, message_id, subject, subdir, flags, received=None):
    m = mailbox.MaildirMessage(message(message_id, subject, received))
    m.set_subdir(subdir)
    if flags:
        m.set_flags(flags)
    box.add(m)


def create(path):
    box = mailbox.Maildir(path, factory=None, create=True)
    add(box, "m1@x", "lu", "cur", "S", "Tue, 14 Nov 2023 22:13:20 +0100 (CET)")
    add(box, "m2@x", "suivi", "cur", "FS")
    add(box, "m3@x", "pas lu", "new", "")
    add(box, "m4@x", "suivi pas lu", "new", "F")
    add(box, "m5@x", "repondu", "cur", "RS")
    archives = box.add_folder("Archives")
    add(archives, "a1@x", "archive lue", "cur", "S")
    add(archives, "a2@x", "archive pas lue", "new", "")


def key_of(box, message_id):
    for key, m in box.items():
        if m["Message-ID"] == "<" + message_id + ">":
            return key
    raise KeyError(message_id)


def touch(path):
    box = mailbox.Maildir(path, factory=None, create=False)
    for message_id, change in (("m1@x", "+F"), ("m2@x", "-F"), ("m3@x", "+S")):
        key = key_of(box, message_id)
        m = box[key]
        if change[0] == "+":
            m.add_flag(change[1])
        else:
            m.remove_flag(change[1])
        if change == "+S":
            m.set_subdir("cur")
        box[key] = m


def read(path):
    box = mailbox.Maildir(path, factory=None, create=False)
    folders = {"INBOX": box}
    for name in box.list_folders():
        folders[name] = box.get_folder(name)
    out = {}
    for name, folder in folders.items():
        messages = {}
        for key, m in folder.items():
            messages[m["Message-ID"].strip("<>")] = {"flags": m.get_flags(), "subdir": m.get_subdir()}
        files = []
        for subdir in ("cur", "new"):
            files += os.listdir(os.path.join(folder._path, subdir))
        out[name] = {"messages": messages, "files": files}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    {"create": create, "touch": touch, "read": read}[sys.argv[1]](sys.argv[2])
