"""What the seed scripts share: writing a target's seed files and the XXTEA cipher the online
stores and save files use."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def xxtea_encrypt(data, key):
    """XXTEA over little-endian words (data zero-padded to a multiple of 4, at least 8 bytes)."""
    data = data + b"\0" * ((-len(data)) % 4)
    data = data + b"\0" * max(0, 8 - len(data))
    v = list(struct.unpack("<%dI" % (len(data) // 4), data))
    n = len(v)
    delta, mask = 0x9E3779B9, 0xFFFFFFFF
    rounds = 6 + 52 // n
    total, z = 0, v[n - 1]
    for _ in range(rounds):
        total = (total + delta) & mask
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (key[(p & 3) ^ e] ^ z))
            v[p] = (v[p] + mx) & mask
            z = v[p]
    return struct.pack("<%dI" % n, *v)
