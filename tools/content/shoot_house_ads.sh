#!/bin/sh
# Renders the pictures of the house advertisements from the game's own scenes (needs a built game and
# xvfb-run). Usage, from the repository root: tools/content/shoot_house_ads.sh [build/debug/app/strikefeed]
set -e
game=${1:-build/debug/app/strikefeed}
out=content/textures/ads
data=$(mktemp -d)
mkdir -p "$out"
shoot() {  # scene, seconds, file
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene "$1" --seconds "$2" --data-dir "$data" \
        --screenshot "$out/$3" --screenshot-at "$(echo "$2 - 0.2" | bc)" >/dev/null 2>&1
}
shoot "Mission Field" 3 missions.png
shoot "Vehicle Lineup" 2 free-play.png
shoot "Strike Demo" 3.2 strike.png
rm -rf "$data"
