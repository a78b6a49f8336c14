#!/usr/bin/env python3
"""Compares two traces of one flight (gaugehost fly, or the main job's trace.csv), written on
different machines or by different builds: every element of every frame must agree. Text
fields (gauge, kind, visibility, failure, icon picture, readout text) must be equal; a
number may differ only by rounding, at most one unit of the last digit the trace prints
(three decimals for time, angle and rotation, four for x and y, six significant digits for
the value). NaN agrees with NaN whatever its sign.

    compare_traces.py REFERENCE OTHER

Prints the rows and numbers compared, how many numbers were printed differently, the
largest difference and where it stands, and each disagreement (the first twenty); exit
status 1 when any element disagrees, 2 when a trace cannot be read.
"""
import csv
import math
import sys

# Columns printed with a fixed number of decimals, and the value's significant digits.
DECIMALS = {"time": 3, "angle": 3, "x": 4, "y": 4, "rotation": 3}
VALUE_DIGITS = 6
SHOWN_DISAGREEMENTS = 20


def last_place(column, a, b):
    """One unit of the last digit the trace prints for this column at these values."""
    if column in DECIMALS:
        return 10.0 ** -DECIMALS[column]
    magnitude = max(abs(a), abs(b))
    if magnitude == 0 or math.isinf(magnitude):
        return 0.0
    return 10.0 ** (math.floor(math.log10(magnitude)) - (VALUE_DIGITS - 1))


def read(path):
    try:
        with open(path, newline="") as trace:
            rows = list(csv.reader(trace))
    except (OSError, UnicodeDecodeError, csv.Error) as error:
        print(f"compare_traces: {path}: {error}", file=sys.stderr)
        sys.exit(2)
    if not rows:
        print(f"compare_traces: {path}: empty", file=sys.stderr)
        sys.exit(2)
    return rows[0], rows[1:]


def main():
    if len(sys.argv) != 3:
        print("usage: compare_traces.py REFERENCE OTHER", file=sys.stderr)
        return 2
    header, reference = read(sys.argv[1])
    other_header, other = read(sys.argv[2])
    if header != other_header:
        print(f"compare_traces: the traces have other columns: {header} and {other_header}", file=sys.stderr)
        return 1
    numeric = {header.index(name) for name in list(DECIMALS) + ["value"]}
    where = [header.index(name) for name in ("frame", "gauge", "element")]
    disagreements = []
    numbers = printed_differently = 0
    largest = (0.0, 0.0, "")  # difference, in units of the last place, where
    if len(reference) != len(other):
        disagreements.append(f"{len(reference)} rows against {len(other)}")
    for line, (a_row, b_row) in enumerate(zip(reference, other), start=2):
        place = "frame {}, {} element {}".format(*(a_row[i] for i in where)) if len(a_row) == len(header) else f"line {line}"
        if len(a_row) != len(header) or len(b_row) != len(header):
            disagreements.append(f"line {line}: {len(a_row)} and {len(b_row)} fields")
            continue
        for index, (a_text, b_text) in enumerate(zip(a_row, b_row)):
            column = header[index]
            if index not in numeric:
                if a_text != b_text:
                    disagreements.append(f"{place}: {column} {a_text!r} against {b_text!r}")
                continue
            numbers += 1
            if a_text == b_text:
                continue
            printed_differently += 1
            try:
                a, b = float(a_text), float(b_text)
            except ValueError:
                disagreements.append(f"{place}: {column} {a_text!r} against {b_text!r}")
                continue
            if math.isnan(a) and math.isnan(b):
                continue
            unit = last_place(column, a, b) if not (math.isnan(a) or math.isnan(b)) else 0.0
            difference = abs(a - b)
            # The numbers as printed: decimal text read back into binary, a hair off.
            if not difference <= unit * (1 + 1e-6):
                disagreements.append(f"{place}: {column} {a_text} against {b_text}")
            elif difference > largest[0]:
                largest = (difference, difference / unit, f"{column} at {place}: {a_text} against {b_text}")
    print(f"compare_traces: {len(reference)} rows, {numbers} numbers compared; {printed_differently} printed differently")
    if largest[0] > 0:
        print(f"compare_traces: largest difference {largest[0]:.6g} ({largest[1]:.2g} units of the last printed digit), {largest[2]}")
    for disagreement in disagreements[:SHOWN_DISAGREEMENTS]:
        print(f"compare_traces: disagrees: {disagreement}")
    if len(disagreements) > SHOWN_DISAGREEMENTS:
        print(f"compare_traces: and {len(disagreements) - SHOWN_DISAGREEMENTS} more disagreements")
    if disagreements:
        return 1
    print("compare_traces: every element agrees")
    return 0


if __name__ == "__main__":
    sys.exit(main())
