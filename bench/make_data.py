#!/usr/bin/env python3
"""Writes the comparison data from a fixed seed into a folder (byte for byte the same each time):

  numbers.txt  10,000,000 eleven-digit mobile numbers, CR LF, about 30% of them repeats
  records.txt  10,000,000 GBK lines of four columns: number,name,city,amount (about 30% of the
               numbers repeat, with other columns; no two amounts are equal)
  compare.txt  1,000,000 numbers, half of them taken from numbers.txt, half new

Usage: make_data.py FOLDER [LINES [numbers|shapes]]   (LINES scales all three files, default
10,000,000; with "numbers" only numbers.txt is written)

With "shapes", the files on which the engine's order of equal keys once cost quadratic time,
LINES lines each of "r<i>,<key>" (one generator per shape, each from its own fixed seed), and
the files that go with them:

  alternating.txt  keys 0, 1, 0, 1 ...           pairs.txt     rec0, rec0, rec1, rec1 ...
  cities.txt       ten city names at random      amounts.txt   two-decimal amounts, 40,000 values
  equal.txt        one key for all               sorted.txt    ascending, three lines a key
  reverse.txt      descending, three lines a key near.txt      numbers 3e-8 apart, in groups
  keys.txt         1,000 keys of every shape, to subtract by column
  crc.txt          LINES / 10 distinct lines that all have one CRC-32
"""
import zlib
import array
import pathlib
import random
import sys

PREFIXES = [134, 135, 136, 137, 138, 139, 147, 148, 150, 151, 152, 157, 158, 159, 172, 178, 182,
            183, 184, 187, 188, 198, 130, 131, 132, 145, 146, 155, 156, 166, 171, 175, 176, 185,
            186, 133, 149, 153, 173, 174, 177, 180, 181, 189, 199, 170, 162, 165]
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红建文辉力国鹏飞斌宇浩凯"
CITIES = ["北京市朝阳区", "上海市浦东区", "广东省广州市", "广东省深圳市", "浙江省杭州市", "四川省成都市",
          "湖北省武汉市", "江苏省南京市", "陕西省西安市", "重庆市渝中区", "天津市河西区", "山东省济南市"]


def numbers(rng, count):
    """count numbers, about 30% of them repeating an earlier one."""
    out = array.array("q")
    for _ in range(count):
        if out and rng.random() < 0.3:
            out.append(out[rng.randrange(len(out))])
        else:
            out.append(rng.choice(PREFIXES) * 100000000 + rng.randrange(100000000))
    return out


def write_lines(path, count, line_of):
    """Streams line_of(i) for i < count, so files of any length fit in memory."""
    with open(path, "wb") as f:
        for start in range(0, count, 100000):
            f.write("".join(line_of(i) + "\r\n"
                            for i in range(start, min(count, start + 100000))).encode("gbk"))


CITY_WORDS = ["Beijing", "Shanghai", "Guangzhou", "Shenzhen", "Chengdu", "Hangzhou", "Wuhan",
              "Xian", "Nanjing", "Tianjin"]

# One key generator per shape: i, the line count and the shape's own random generator.
SHAPES = {
    "alternating": lambda i, n, rng: str(i % 2),
    "pairs": lambda i, n, rng: f"rec{i // 2}",
    "cities": lambda i, n, rng: CITY_WORDS[rng.randrange(10)],
    "amounts": lambda i, n, rng: f"{100 + rng.randrange(40000) / 100:.2f}",
    "equal": lambda i, n, rng: "same",
    "sorted": lambda i, n, rng: str(10000000 + i // 3),
    "reverse": lambda i, n, rng: str(10000000 + (n - i) // 3),
    "near": lambda i, n, rng: f"{rng.randrange(1000) + rng.randrange(8) * 3e-8:.9f}",
}


def crc_texts(count, target=0x352441C2):
    """count distinct lines whose CRC-32 is target: a prefix and four forged bytes. Lines whose
    forged bytes would end or cut a line are skipped."""
    table = []
    for k in range(256):
        value = k
        for _ in range(8):
            value = (value >> 1) ^ 0xEDB88320 if value & 1 else value >> 1
        table.append(value)
    by_top = {value >> 24: k for k, value in enumerate(table)}
    known, index = target ^ 0xFFFFFFFF, []
    for _ in range(4):
        k = by_top[known >> 24]
        index.insert(0, k)
        known = ((known ^ table[k]) << 8) & 0xFFFFFFFF
    made, i = 0, 0
    while made < count:
        prefix = b"x%d," % i
        i += 1
        value = zlib.crc32(prefix) ^ 0xFFFFFFFF
        tail = bytearray()
        for k in index:
            tail.append((value ^ k) & 0xFF)
            value = (value >> 8) ^ table[k]
        if any(b in b"\0\r\n\x1a" for b in tail):
            continue
        made += 1
        yield prefix + bytes(tail)


def write_shapes(folder, count):
    for seed, (name, key) in enumerate(SHAPES.items()):
        rng = random.Random(20261212 + seed)
        write_lines(folder / f"{name}.txt", count, lambda i: f"r{i},{key(i, count, rng)}")
    rng = random.Random(20261220)
    keys = [SHAPES[name](rng.randrange(count), count, rng) for name in SHAPES for _ in range(125)]
    write_lines(folder / "keys.txt", len(keys), lambda i: keys[i])
    with open(folder / "crc.txt", "wb") as f:
        f.writelines(text + b"\r\n" for text in crc_texts(max(1, count // 10)))


def write(path, lines):
    with open(path, "wb") as f:
        for start in range(0, len(lines), 100000):
            f.write("".join(line + "\r\n" for line in lines[start:start + 100000]).encode("gbk"))


def main():
    folder = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    folder.mkdir(parents=True, exist_ok=True)
    if len(sys.argv) > 3 and sys.argv[3] == "shapes":
        write_shapes(folder, count)
        return
    rng = random.Random(20261211)

    first = numbers(rng, count)
    write_lines(folder / "numbers.txt", count, lambda i: str(first[i]))
    if len(sys.argv) > 3 and sys.argv[3] == "numbers":
        return

    half = count // 20
    taken = [first[rng.randrange(count)] for _ in range(half)]
    fresh = [rng.choice(PREFIXES) * 100000000 + rng.randrange(100000000) for _ in range(half)]
    mixed = taken + fresh
    rng.shuffle(mixed)
    write(folder / "compare.txt", [str(n) for n in mixed])
    del first, taken, fresh, mixed

    records = []
    for i, n in enumerate(numbers(rng, count)):
        # Distinct amounts in scrambled order: i -> (i * a + b) mod 10^9 is one-to-one.
        amount = (i * 48271 + 12345) % 1_000_000_000
        name = rng.choice(SURNAMES) + rng.choice(GIVEN) + (rng.choice(GIVEN) if rng.random() < 0.5 else "")
        records.append(f"{n},{name},{rng.choice(CITIES)},{amount // 100}.{amount % 100:02d}")
    write(folder / "records.txt", records)


if __name__ == "__main__":
    main()
