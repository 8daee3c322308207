#!/usr/bin/env python3
"""The cluster recipes of the handbook are the scripts the recipe tests run: each script under
scripts/ named below appears in docs/clusters.md whole, as a fenced sh block, byte for byte."""
import pathlib
import sys

RECIPES = ["egomap-parallel", "egomap-array.sbatch", "egomap-batch-array.sbatch"]
PAGE = pathlib.Path("docs") / "clusters.md"


def main(source):
    page = (source / PAGE).read_text(encoding="utf-8")
    missing = [name for name in RECIPES
               if "```sh\n" + (source / "scripts" / name).read_text(encoding="utf-8") + "```\n" not in page]
    if missing:
        print(f"FAIL: {PAGE} does not show these scripts as they are: " + ", ".join(missing), file=sys.stderr)
        return 1
    print(f"{PAGE} shows every cluster recipe as it is")
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
