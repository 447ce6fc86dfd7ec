#!/usr/bin/env python3
"""Writes the seed masks of the fuzz corpus (see traceMaskToPathsFuzz.cpp for the input form)."""
import os
import random

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def bit_mask(rows, colours=(0, 0, 0, 255, 255, 255, 255, 255)):
    """rows of '#' (first colour) and '.' (second colour)."""
    w, h = len(rows[0]), len(rows)
    out = bytearray([(w - 1) & 255, (w - 1) >> 8, (h - 1) & 255, (h - 1) >> 8, 1, *colours])
    bits = [0 if c == "#" else 1 for row in rows for c in row]
    for k in range(0, len(bits), 8):
        chunk = bits[k:k + 8] + [0] * (8 - len(bits[k:k + 8]))
        out.append(sum(b << (7 - i) for i, b in enumerate(chunk)))
    return bytes(out)


def disc(r, size):
    c = size / 2
    return ["".join("#" if (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r else "." for x in range(size))
            for y in range(size)]


def main():
    os.makedirs(HERE, exist_ok=True)
    rng = random.Random(3)
    seeds = {
        "block-20x10": bit_mask(["#" * 20] * 10),
        "ring-with-hole": bit_mask(["......", ".####.", ".#..#.", ".#..#.", ".####.", "......"]),
        "corner-touching-blocks": bit_mask(["##..", "##..", "..##", "..##"]),
        "disc-r9": bit_mask(disc(9, 22)),
        "nested-rings": bit_mask(["#############", "#...........#", "#.#######.#.#", "#.#.....#.#.#",
                                  "#.#.##..#.#.#", "#.#.##..#...#", "#.#.....#...#", "#.#######...#",
                                  "#...........#", "#############"]),
        "grey-key-colours": bit_mask(["..###..", ".#####.", "##.#.##", ".#####."], (64, 64, 0, 255, 43, 43, 43, 255)),
        "noise-40x30": bit_mask(["".join(rng.choice("#..") for _ in range(40)) for _ in range(30)]),
        "raw-rgba-8x8": bytes([7, 0, 7, 0, 0]) + bytes(rng.randrange(256) for _ in range(8 * 8 * 4)),
        # Long staircases that repeat: the walks over them resume from one another.
        "checkerboard-64": bit_mask(["".join("#." [(x + y) % 2] for x in range(64)) for y in range(64)]),
        "stripes-slope-1-and-2": bit_mask(["".join("#" if ((x - y) % 9 < 3 if x < 30 else (2 * x - y) % 11 < 4) else "."
                                                   for x in range(60)) for y in range(40)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
