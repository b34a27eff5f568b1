#!/usr/bin/python3
"""An independent AES Crypt reader and writer (stream format versions 0, 1 and 2),
written from the published format for cross-checking Harbell's implementation.

    aescrypt_ref.py encrypt --password P --in PLAIN --out FILE [--version 0|1|2]
        [--iv HEX] [--content-iv HEX] [--content-key HEX] [--creator TEXT]
        [--extra-extension N] [--reserved-high N] [--pad zero|pkcs]
    aescrypt_ref.py decrypt --password P --in FILE --out PLAIN
    aescrypt_ref.py keys --password P --in FILE     (prints file IV, content IV, content key)
    aescrypt_ref.py batch    (stdin: one command per line, arguments separated by tabs;
                              stdout: one line per command, its exit code, a tab, its output)

Decryption exit codes: 0 ok, 3 wrong password, 4 altered contents, 5 malformed file.
"""
import argparse
import hashlib
import hmac as std_hmac
import io
import os
import sys

from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


class FormatError(Exception):
    def __init__(self, code, text):
        super().__init__(text)
        self.code = code


def password_bytes(text):
    return text.encode("utf-16-le")


def derive_key(iv, password):
    digest = iv + bytes(16)
    for _ in range(8192):
        digest = hashlib.sha256(digest + password).digest()
    return digest


def mac(key, data):
    h = hmac.HMAC(key, hashes.SHA256())
    h.update(data)
    return h.finalize()


def cbc_encrypt(key, iv, data):
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return e.update(data) + e.finalize()


def cbc_decrypt(key, iv, data):
    d = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    return d.update(data) + d.finalize()


def pad(data, style):
    rest = len(data) % 16
    if rest == 0:
        return data
    fill = 16 - rest
    return data + (bytes(fill) if style == "zero" else bytes([fill]) * fill)


def encrypt(plain, password, version, iv, content_iv, content_key, creator, extra_extension, reserved_high,
            pad_style):
    key = derive_key(iv, password)
    modulo = len(plain) % 16
    body = pad(plain, pad_style)
    if version == 0:
        out = b"AES" + bytes([0, (modulo & 0x0F) | (reserved_high & 0xF0)]) + iv
        cipher = cbc_encrypt(key, iv, body)
        return out + cipher + mac(key, cipher)
    out = b"AES" + bytes([version, 0])
    if version == 2:
        created = b"CREATED_BY\0" + creator.encode("utf-8")
        out += len(created).to_bytes(2, "big") + created
        if extra_extension:
            out += extra_extension.to_bytes(2, "big") + bytes((i * 13) & 255 for i in range(extra_extension))
        out += (128).to_bytes(2, "big") + bytes(128)
        out += bytes(2)
    out += iv
    key_block = cbc_encrypt(key, iv, content_iv + content_key)
    out += key_block + mac(key, key_block)
    cipher = cbc_encrypt(content_key, content_iv, body)
    return out + cipher + bytes([modulo]) + mac(content_key, cipher)


def parse(data, password):
    """Returns (version, file_iv, content_iv, content_key, body, modulo, trailing_mac, mac_key)."""
    if len(data) < 5:
        raise FormatError(5, "too short for a header")
    if data[:3] != b"AES":
        raise FormatError(5, "not an AES Crypt file")
    version = data[3]
    if version > 2:
        raise FormatError(5, "unsupported version %d" % version)
    pos = 5
    if version == 2:
        while True:
            if pos + 2 > len(data):
                raise FormatError(5, "truncated extensions")
            length = int.from_bytes(data[pos:pos + 2], "big")
            pos += 2
            if length == 0:
                break
            pos += length
    if pos + 16 > len(data):
        raise FormatError(5, "truncated IV")
    iv = data[pos:pos + 16]
    pos += 16
    key = derive_key(iv, password)
    if version == 0:
        rest = data[pos:]
        if len(rest) < 32 or (len(rest) - 32) % 16:
            raise FormatError(5, "bad length")
        return version, iv, iv, key, rest[:-32], data[4] & 0x0F, rest[-32:], key
    if pos + 80 > len(data):
        raise FormatError(5, "truncated key block")
    key_block = data[pos:pos + 48]
    if not std_hmac.compare_digest(mac(key, key_block), data[pos + 48:pos + 80]):
        raise FormatError(3, "wrong password")
    pos += 80
    plain = cbc_decrypt(key, iv, key_block)
    rest = data[pos:]
    if len(rest) < 33 or (len(rest) - 33) % 16:
        raise FormatError(5, "bad length")
    return version, iv, plain[:16], plain[16:], rest[:-33], rest[-33] & 0x0F, rest[-32:], plain[16:]


def decrypt(data, password):
    version, _, content_iv, content_key, body, modulo, trailing, mac_key = parse(data, password)
    if not std_hmac.compare_digest(mac(mac_key, body), trailing):
        raise FormatError(3 if version == 0 else 4, "altered contents")
    if not body:
        if modulo:
            raise FormatError(5, "modulo without content")
        return b""
    plain = cbc_decrypt(content_key, content_iv, body)
    return plain[:len(plain) - 16 + modulo] if modulo else plain


def main(argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("command", choices=["encrypt", "decrypt", "keys"])
    p.add_argument("--password", required=True)
    p.add_argument("--in", dest="input", required=True)
    p.add_argument("--out", dest="output")
    p.add_argument("--version", type=int, default=2)
    p.add_argument("--iv")
    p.add_argument("--content-iv")
    p.add_argument("--content-key")
    p.add_argument("--creator", default="aescrypt_ref 1.0")
    p.add_argument("--extra-extension", type=int, default=0)
    p.add_argument("--reserved-high", type=lambda s: int(s, 0), default=0)
    p.add_argument("--pad", choices=["zero", "pkcs"], default="pkcs")
    a = p.parse_args(argv)
    password = password_bytes(a.password)
    with open(a.input, "rb") as f:
        data = f.read()
    try:
        if a.command == "encrypt":
            iv = bytes.fromhex(a.iv) if a.iv else os.urandom(16)
            civ = bytes.fromhex(a.content_iv) if a.content_iv else os.urandom(16)
            ckey = bytes.fromhex(a.content_key) if a.content_key else os.urandom(32)
            out = encrypt(data, password, a.version, iv, civ, ckey, a.creator, a.extra_extension, a.reserved_high,
                          a.pad)
            with open(a.output, "wb") as f:
                f.write(out)
        elif a.command == "decrypt":
            plain = decrypt(data, password)
            with open(a.output, "wb") as f:
                f.write(plain)
        else:
            _, iv, civ, ckey, _, _, _, _ = parse(data, password)
            print(iv.hex(), civ.hex(), ckey.hex())
    except FormatError as e:
        print(e, file=sys.stderr)
        return e.code
    return 0


def batch():
    # One interpreter start for many commands: starting Python dominates the tests' time.
    for line in sys.stdin.read().splitlines():
        if not line:
            continue
        captured = io.StringIO()
        saved = sys.stdout, sys.stderr
        sys.stdout = sys.stderr = captured
        try:
            code = main(line.split("\t"))
        except SystemExit as e:
            code = e.code if isinstance(e.code, int) else 2
        finally:
            sys.stdout, sys.stderr = saved
        print("%d\t%s" % (code, " ".join(captured.getvalue().split())))
    return 0


if __name__ == "__main__":
    sys.exit(batch() if sys.argv[1:] == ["batch"] else main())
