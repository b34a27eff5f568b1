"""Reads a mail with Python's email package and prints what the tests check.

One line per fact: a key, a tab, the value (backslash, tab and line breaks escaped);
keys that repeat (text, attachment) give one line per part."""
import email
import email.policy
import hashlib
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
result = {
    "header_names": list(msg.keys()),
    "subject": str(msg["Subject"]),
    "from": str(msg["From"]),
    "to": str(msg["To"]),
    "date": str(msg["Date"]),
    "date_valid": msg["Date"] is not None and msg["Date"].datetime is not None,
    "message_id": str(msg["Message-ID"]),
    "content_type": msg.get_content_type(),
    "defects": [type(d).__name__ for d in msg.defects],
    "texts": [],
    "attachments": [],
}
for part in msg.walk():
    if part.is_multipart():
        continue
    result["defects"] += [type(d).__name__ for d in part.defects]
    if part.get_filename():
        data = part.get_payload(decode=True)
        result["attachments"].append({"filename": part.get_filename(),
                                      "size": len(data),
                                      "sha256": hashlib.sha256(data).hexdigest()})
    else:
        # The wire's CRLF line ends stay in the decoded text; the tests compare LF texts.
        text = part.get_content().replace("\r\n", "\n")
        result["texts"].append({"charset": part.get_content_charset(), "text": text})


def escape(value):
    return str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


for key in ("subject", "from", "to", "date", "date_valid", "message_id", "content_type"):
    print("%s\t%s" % (key, escape(result[key])))
print("header_names\t%s" % ",".join(result["header_names"]))
print("defects\t%s" % ",".join(result["defects"]))
for text in result["texts"]:
    print("text\t%s\t%s" % (text["charset"], escape(text["text"])))
for attachment in result["attachments"]:
    print("attachment\t%s\t%d\t%s" % (escape(attachment["filename"]), attachment["size"], attachment["sha256"]))
