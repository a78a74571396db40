#!/usr/bin/env python3
"""Writes the deep and long seeds of one fuzz target: inputs of up to
MAX_LEN bytes that nest as deeply as they can (every kind of nesting the
target's parser knows, indefinite-length CBOR strings among them) or hold one
very long item, so that even a short run starts where recursion and
quadratic work show. A fuzzer rarely grows such inputs by itself.

  make_deep_seeds.py TARGET MAX_LEN OUT_FOLDER
"""

import os
import struct
import sys


def framed_cbor(payload):
    # The binary template's header: magic, version 1, payload length (LE).
    return b"KVTB\x01" + struct.pack("<I", len(payload)) + payload


def cbor_seeds(size):
    heads = {"text-chunks": b"\x7f", "byte-chunks": b"\x5f", "arrays": b"\x9f",
             "maps": b"\xbf\x61a", "tags": b"\xc6", "definite-arrays": b"\x81"}
    seeds = {name: head * (size // len(head)) for name, head in heads.items()}
    # One long text in chunks, as a writer that streams would send it.
    chunks = b"\x7f" + b"\x61a" * ((size - 2) // 2) + b"\xff"
    seeds["long-chunked-text"] = chunks
    seeds["long-text"] = b"\x7a" + struct.pack(">I", size - 5) + b"a" * (size - 5)
    return seeds


def json_seeds(size):
    return {
        "arrays": b"[" * size,
        "objects": b'{"a":' * (size // 5),
        "long-string": b'{"a":"' + b"x" * (size - 8) + b'"}',
        "long-number": b"[" + b"9" * (size - 2) + b"]",
    }


def sql_seeds(size):
    # The first byte picks the dialect: 0 SQLite, 1 PostgreSQL, 2 Oracle.
    seeds = {}
    for dialect, name in ((0, "sqlite"), (1, "postgres"), (2, "oracle")):
        first = bytes([dialect])
        seeds[name + "-nested-comments"] = first + b"/*" * (size // 2)
        seeds[name + "-parentheses"] = first + b"select " + b"(" * (size - 10) + b"1"
        seeds[name + "-continued-strings"] = first + b"select E'a'" + b"\n'\\''" * (size // 6)
        seeds[name + "-outer-joins"] = first + b"select 1 from a, b where " + \
            b"a.x(+) = b.y and " * (size // 20) + b"1 = 1"
        seeds[name + "-long-string"] = first + b"select '" + b"x" * (size - 10) + b"'"
    return seeds


def regfile_seeds(size):
    header = b"Windows Registry Editor Version 5.00\r\n\r\n"
    key = b"[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"
    body = size - len(header) - len(key)
    return {
        "long-value": header + key + b'"ServerName"="' + b"x" * (body - 20) + b'"\r\n',
        "long-key": header + b"[" + b"A\\" * (body // 2) + b"]\r\n",
        "continued-lines": header + key + b'"x"=hex:' + b"00,\\\r\n  " * (body // 10),
    }


SEEDS = {
    "template_loader": lambda size: {**json_seeds(size),
                                     **{"cbor-" + name: framed_cbor(seed[:size - 9])
                                        for name, seed in cbor_seeds(size).items()}},
    "template_cbor": cbor_seeds,
    "answers": json_seeds,
    "sql_lexer": sql_seeds,
    "outer_join_rewriter": sql_seeds,
    "store_guard": sql_seeds,
    "regfile": regfile_seeds,
}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    target, size, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    make = SEEDS.get(target)
    if make is None:
        return
    os.makedirs(folder, exist_ok=True)
    for name, seed in make(size).items():
        with open(os.path.join(folder, "deep-" + name), "wb") as out:
            out.write(seed[:size])


if __name__ == "__main__":
    main()
