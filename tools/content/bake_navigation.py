#!/usr/bin/env python3
"""Bakes the navigation mesh of every scene with soldiers into the content folder, beside the scene's
file (content/scenes/freeplay-1.navmesh), so the game reads it instead of baking when the scene loads.

It runs the built game (`strikefeed --bake-navigation`), so the meshes come from the geometry and the
bake settings the game itself uses; each file is stamped with their key. Rerun it, and commit the files,
after changing a scene's ground, buildings or other static shapes, a template they use, or the bake
settings: `strikefeed --check-content` names every shipped mesh whose stamp no longer fits its scene.

Usage, from anywhere: bake_navigation.py [path/to/strikefeed]  (default: build/release/app/strikefeed,
else build/debug/app/strikefeed, under the repository root)
"""
import os
import subprocess
import sys

from common import CONTENT

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def find_game():
    if len(sys.argv) > 1:
        return sys.argv[1]
    for preset in ("release", "debug"):
        game = os.path.join(ROOT, "build", preset, "app", "strikefeed")
        if os.access(game, os.X_OK):
            return game
    sys.exit("bake_navigation.py: no built game found; build one or name it on the command line")


def main():
    game = find_game()
    result = subprocess.run([game, "--bake-navigation", "--content", os.path.normpath(CONTENT)])
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
