"""The command line every single-file generator takes: --out-dir DIR --name NAME DATA."""
import argparse


def read():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("data")
    return ap.parse_args()
