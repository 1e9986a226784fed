#!/usr/bin/env python3
"""Writes the seed corpora of the online fuzz targets: small event streams, Base64 texts and
XXTEA blocks, JSON documents, answers as a transfer handler receives them, and stored identity
texts, all made here."""
import base64
import hashlib
import struct

from seed_writing import write, xxtea_encrypt

write("event_stream_parser", {
    "lf": b"event: a\ndata: one\ndata: two\nid: 7\nretry: 3000\n\n",
    "crlf": b": comment\r\ndata: x\r\n\r\ndata:\r\n\r\n",
    "cr": b"data: a\rdata: b\r\rretry: -1\rdata: c\r\r",
    "mixed": b"data\n\nid\ndata:    z\n\n\xef\xbb\xbfdata: bom\n\nunknown: v\ndata: u\r\n\n",
})

write("codec_decoders", {
    "strict": b"Zm9vYmFy",
    "padded": base64.b64encode(b"any carnal pleasure."),
    "wrapped": b"Zm9v\r\nYmFy\r\nZg==",
    "stray": b"Zm9v!mFy==",
    "words": bytes(range(16)),
    "odd": bytes(range(13)),
})

write("json_reader", {
    "object": b'{"a": 1, "b": [true, false, null], "c": {"d": "text"}, "e": 0.5}',
    "comments": b'// lead\n{"k": /* inner */ "v"}\n',
    "array": b'[1, -2, 4294967295, 5000000000, 1e300, "\\u00e9\\n"]',
    "data": b'{"data": "x", "list": ["aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee", "f"]}',
    "bad": b'{"open": [1, 2',
    "surrogates": b'["\\ud83d\\udc41", "\\ud83d\\u0041", "\\udc41", "\\ud800\\ud800\\udc00", "x\\ud83d"]',
    "pair": b'{"\\ud83d\\ude00": "\\udbff\\udfff"}',
    "minus": b'{"a": -, "b": [-], "c": -1e-5, "d": "-"}',
    "deep": b"[" * 1001 + b"]" * 1001,
    "deep_fits": b'{"a":' * 999 + b"[-0]" + b"}" * 999,
})

# An option byte (bit 0: event-stream handler; the rest: body block size - 1), header lines ending
# in LF, a zero byte, the body.
write("transfer_handler", {
    "plain": b"\x08HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n\x00hello",
    "redirect": b"\x02HTTP/1.1 302 Found\r\nLocation: /x?access_token=t\r\n\r\nHTTP/1.1 200 OK\r\n"
                b"content-type: Text\r\nCONTENT-TYPE: json\r\nAuthorization: Bearer a\r\n\r\n\x00{\"password\":\"p\"}",
    "events": b"\x01HTTP/1.1 200 OK\r\ncontent-type: text/event-stream; charset=utf-8\r\n\r\n"
              b"\x00data: a\r\n\r\nevent: b\ndata: c\n\n",
    "chunked": b"\x05HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\x00id: 1\rdata: x\r\r",
    "odd": b"\xffHTTP\r\n :\r\nA\x7f:\x01b\r\nName :  ::v\x00\x00\xff\xfe",
})


# The platform configuration's default keys.
STORE_KEY = [0x286bdb25, 0xb4597188, 0xee63893c, 0x5bf24607]
GLOBAL_ID_KEY = [int(g, 16) for g in ["53d46104", "29c04207", "bd2aede7", "e3a58732"]]

# A selector byte (0 description, 1 user-id record, 2 stored global id, 3 item file), the text.
write("identity_decoders", {
    "description": b"\x00<0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9 10>",
    "description_odd": b"\x00<0a1b2c3 d>",
    "user_id": b"\x01" + base64.b64encode(xxtea_encrypt(bytes(range(1, 17)), STORE_KEY)),
    "password": b"\x01" + base64.b64encode(xxtea_encrypt(b"abcd    ", STORE_KEY)),
    "global_id": b"\x02" + base64.b64encode(xxtea_encrypt(b"123456789012", GLOBAL_ID_KEY)),
    "global_id_low": b"\x02" + base64.b64encode(xxtea_encrypt(b"100000000", GLOBAL_ID_KEY)),
    "item": b"\x03BKI1\naccount\n4\nuser\ngeneric\n0\n\nvalue\n5\na\nb\0c\n",
    "item_short": b"\x03BKI1\nvalue\n50\nabc\n",
})

# A selector byte (0 configuration answer, 1 Date text, 2 data-centre list), the answer.
write("locator_answers", {
    "config": b'\x00{"dressin": "https://loc.example", "status": "current", "auth": "a:1", "ndid": 7}',
    "config_bad": b'\x00{"dressin": 5, "status": [1]}',
    "date": b"\x01Sun, 06 Nov 1994 08:49:37 GMT",
    "date_late": b"\x01Fri, 31 Dec 9999 23:59:59 GMT",
    "list": b'\x02[{"name": "eu", "preferred": true, "status": "up", "country": "FR", "dc": 1}, {"name": "us"}]',
    "list_bad": b"\x02[{\"name\": ",
})

# Change messages of the data-centre selection and data-centre lists.
write("change_messages", {
    "switch": b'{"type": "gift", "gift_type": "alter_DC", "action": "switch", "dataCenterName": "eu"}',
    "reset": b'{"type": "gift", "gift_type": "alter_DC", "action": "reset"}',
    "numeric": b'{"type": "gift", "gift_type": "alter_DC", "action": "switch", "dataCenterName": 5}',
    "list": b'[{"name": "eu", "status": "up", "preferred": true, "country_code": "FR", "_datacenter_id": "1"},'
            b' {"name": "us", "preferred": "true"}, null, 7]',
})


def store_blob(text):
    """The config store's file: length, data, upper-case MD5 hex of both, enciphered."""
    head = struct.pack("<I", len(text)) + text
    return xxtea_encrypt(head + hashlib.md5(head).hexdigest().upper().encode(), STORE_KEY)


# A selector byte (0 a stored blob, 1 the stored-config list text), the bytes.
LIST = (b'[{"key": "1000", "fileName": "config1000", "etag": "\\"a\\"", "UTC": 0, "monotonic": 0.0},'
        b' {"key": "2145938400", "fileName": "config2145938400", "etag": "b", "UTC": true}]')
write("config_store", {
    "blob_empty": b"\x00" + store_blob(b""),
    "blob_default": b"\x00" + store_blob(b'{"offline_store":{}}'),
    "blob_list": b"\x00" + store_blob(LIST),
    "list": b"\x01" + LIST,
    "list_doctored": b'\x01[{"key": "-5", "fileName": "config1/../../x"}, {"key": "9", "fileName": "../x"}, 3]',
})


def profile_text(styled):
    """The user profile's text form: the styled JSON text, enciphered, Base64."""
    return base64.b64encode(xxtea_encrypt(styled, STORE_KEY))


# A selector byte (0 the profile reader, 1 the age-file reader), the stored text.
write("user_profile", {
    "profile": b"\x00" + profile_text(b'{\n   "level" : 3,\n   "inventory" : {\n      "gems" : 2\n   }\n}\n'),
    "least": b"\x00" + profile_text(b'{\n   "total_playtime" : 0\n}\n'),
    "age": b"\x01" + profile_text(b'{\n   "age" : 30\n}\n'),
    "age_real": b"\x01" + profile_text(b'{\n   "age" : 100.7\n}\n'),
    "age_text": b"\x01" + profile_text(b'{\n   "age" : "7"\n}\n'),
    "not_json": b"\x01" + profile_text(b"not json at all!"),
    "short": b"\x00QUJD",
})
