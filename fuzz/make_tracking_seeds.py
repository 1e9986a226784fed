#!/usr/bin/env python3
"""Writes the seed corpora of the tracking fuzz targets: small stream files (whole, cut, flipped,
with a hostile size), events descriptor texts, remote configuration texts and state records made
here."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = struct.pack("<QQ", 0x210688, 1)


def record(payload):
    data = zlib.compress(payload, 9)
    return struct.pack("<II", len(data), zlib.crc32(data)) + data


def write(folder, name, data):
    out = os.path.join(HERE, "corpus", folder)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


event = b'{"data":{"screen":"lobby"},"ts":1700000000,"ts_local":1700003600,"uuid":"6b1c4f0e-2d7a-4e59-9c3b-8a0f5d2e71c4","type":60030}'
three = HEADER + record(b"one") + record(event) + record(b"three")
flipped = bytearray(three)
flipped[16 + 8 + 3] ^= 0x40
STREAMS = {
    "abc.bin": HEADER + record(b"abc"),
    "three.bin": three,
    "cut.bin": three[:-4],
    "flipped.bin": bytes(flipped),
    "huge_size.bin": HEADER + struct.pack("<II", 0xFFFFFFF0, 0) + b"x" * 16,
    "bad_magic.bin": struct.pack("<QQ", 0x210689, 1) + record(b"abc"),
    "version2.bin": struct.pack("<QQ", 0x210688, 2) + record(b"abc"),
    "header_only.bin": HEADER,
    "short.bin": HEADER[:11],
    "zero_size.bin": HEADER + struct.pack("<II", 0, 0) + record(b"after"),
}
for name, data in STREAMS.items():
    write("tracking_stream_reader", name, data)

DESCRIPTORS = {
    "small.json": b'{"version":3,"events":{"51856":{"prio":1,"params":[{"k":"launch_type"}]},'
    b'"51885":{"prio":1},"60010":{"batch_size":5,"params":[{"k":"coins","batching":1},'
    b'{"k":"email","encrypt":1}]},"60020":{"prio":1,"batch_size":2},"700":null}}',
    "empty_events.json": b'{"events":{}}',
    "no_events.json": b'{"version":2}',
    "array.json": b'{"events":[{"prio":1}]}',
    "duplicates.json": b'{"events":{"5":{"prio":1},"5":{"batch_size":"x"},"-3":{"prio":1},"007":{}}}',
    "not_json.txt": b"events: none",
}
for name, data in DESCRIPTORS.items():
    write("tracking_descriptor", name, data)

# tracking_remote_config: the first byte picks the path (even: the text is applied; odd: the rest is
# "Tracking.bin" and is loaded).
CONFIGS = {
    "interval.json": b'{"network_send_interval":10}',
    "all_keys.json": b'{"disabled_events":[51856,60001],"network_send_interval":45,'
    b'"network_max_events_per_package":0,"max_events_of_one_type":80}',
    "wrong_types.json": b'{"disabled_events":[51856,"x"],"network_send_interval":-1,'
    b'"network_max_events_per_package":1.5,"max_events_of_one_type":"80"}',
    "not_object.json": b"[1,2,3]",
}
for name, data in CONFIGS.items():
    write("tracking_remote_config", name, b"\x00" + data)
stored = b'{"data":{"json_config":"{\\"network_send_interval\\":60}"},"ts":1,"uuid":"u"}'
write("tracking_remote_config", "stored.bin", b"\x01" + HEADER + record(stored))
write("tracking_remote_config", "stored_cut.bin", b"\x01" + (HEADER + record(stored))[:-3])

# tracking_records: the first byte picks the record (0 "Sessions.bin", 1 "Timer.bin", 2 "Device.bin");
# the rest is its file.
RECORDS = {
    "sessions.bin": b"\x00" + HEADER + record(b'{"data":{"ses_id":41},"ts":1,"uuid":"u"}'),
    "sessions_huge.bin": b"\x00" + HEADER + record(b'{"data":{"ses_id":4294967295},"ts":1,"uuid":"u"}'),
    "timer.bin": b"\x01" + HEADER
    + record(b'{"data":{"ses_t":42.5,"gt":300.5,"previous_time":1699999000,"monotonic":1000.0}}'),
    "timer_strings.bin": b"\x01" + HEADER + record(b'{"data":{"gt":"x","monotonic":[1]}}'),
    "device.bin": b"\x02" + HEADER
    + record(b'{"data":{"carrier":"N/A","d_country":"fr","d_lang":"fr","d_name":"x86_64","fw":"12.8.0",'
             b'"limit_ad_tracking":234361},"type":51905}'),
    "not_json.bin": b"\x00" + HEADER + record(b"{"),
}
for name, data in RECORDS.items():
    write("tracking_records", name, data)

# tracking_linked_tokens: linked-token files (good links, a duplicate, refused records, a cut file).
LINKED = {
    "links.bin": HEADER + record(b'{"!TEMP!_a":"QUJDREVGR0g="}') + record(b'{"!TEMP!_b":"SUpLTE1OT1A="}'),
    "duplicate.bin": HEADER + record(b'{"!TEMP!_a":"one"}') + record(b'{"!TEMP!_a":"two"}'),
    "refused.bin": HEADER + record(b'{"!TEMP!_a":5}') + record(b'{"a":"1","b":"2"}') + record(b"[1]")
    + record(b'{"!TEMP!_c":"kept"}'),
    "cut.bin": (HEADER + record(b'{"!TEMP!_a":"QUJDREVGR0g="}'))[:-4],
}
for name, data in LINKED.items():
    write("tracking_linked_tokens", name, data)

# tracking_token_cipher: base64 texts of whole cipher words and texts the check refuses (the first
# byte also picks the key).
CIPHER = {
    "eight.txt": b"QUJDREVGR0g=",
    "sixteen.txt": b"AAECAwQFBgcICQoLDA0ODw==",
    "bad_char.txt": b"QUJD-EVGR0g=",
    "bad_length.txt": b"QUJDREVGR0",
    "empty.txt": b"",
}
for name, data in CIPHER.items():
    write("tracking_token_cipher", name, data)

# tracking_qa_install: the first byte picks the QA switch file (0) or the install record (1).
QA_INSTALL = {
    "switches.txt": b"\x00" + b'{"VTOT":{"NOW":1,"LOG":1,"TCP":1}}',
    "switches_typed.txt": b"\x00" + b'{"VTOT":{"NOW":"1","TCP":1.0}}',
    "install.bin": b"\x01" + HEADER + record(b'{"data":{"install_timestamp":1700000000,"install_id":4242},"ts":1}'),
    "install_cut.bin": b"\x01" + (HEADER + record(b'{"data":{"install_id":7}}'))[:-2],
}
for name, data in QA_INSTALL.items():
    write("tracking_qa_install", name, data)

# tracking_recovery: the first byte picks a crash backup (even) or a hand-over file (odd) of the
# recovery, or a hand-over file of package building (a multiple of 3 among the odd ones).
launch = b'{"data":{"previous_time":5},"ts":1700000000,"ts_local":1700003600,"uuid":"0f8e2a47-51c9-4d3e-8b6a-3c2d1e0f9a8b","type":51856}'
RECOVERY = {
    "backup.json": b"\x00" + b'{"events":[' + event + b"," + launch + b'],"hbr_access_token":"QUJDREVGR0hJSktM"}',
    "backup_mixed.json": b"\x00" + b'{"events":[7,"x",{},' + event + b'],"hbr_access_token":5}',
    "handover.bin": b"\x01" + HEADER + record(event) + record(launch) + record(event),
    "handover_flipped.bin": b"\x01" + bytes(flipped),
    "build.bin": b"\x03" + HEADER + record(event) + record(b"not json") + record(launch),
}
for name, data in RECOVERY.items():
    write("tracking_recovery", name, data)
