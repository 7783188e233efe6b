#!/bin/bash
# Makes the screenshots of docs/: one of every scene at 1280x720, taken headless at a moment
# where the scene shows what the child does there, then made smaller with pngquant.
#   docs/screenshots/make.sh [path/to/busworkshop]     (default: build/busworkshop)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=${1:-$here/../../build/busworkshop}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NN-name scene bus [extra options...]: the picture comes from --screenshot or the script's
# own `screenshot` line (written to $work/shot.png).
shot() {
  local name=$1 scene=$2 bus=$3
  shift 3
  "$game" --headless --ads off --seed 1 --scene "$scene" --bus "$bus" "$@" >/dev/null 2>&1
  pngquant --force --quality 70-90 --speed 1 --output "$here/$name.png" "$work/shot.png"
}

# script LINES...: a script file made of the given lines, ending with the screenshot.
script() {
  printf '%s\n' "$@" "screenshot $work/shot.png" >"$work/s.script"
  echo "$work/s.script"
}

shot 00-title 0 1 --screenshot "24:$work/shot.png"
# The showroom with the free game's ads on: the banner strip and the small ad card.
"$game" --headless --seed 1 --scene 1 --bus 1 --screenshot "4:$work/shot.png" >/dev/null 2>&1
pngquant --force --quality 70-90 --speed 1 --output "$here/01-selection.png" "$work/shot.png"
shot 02-setting_out 2 1 --screenshot "1:$work/shot.png"
shot 03-accident 3 1 --screenshot "3.7:$work/shot.png"
shot 04-wash 4 2 --script "$(script 'wait 0.5' 'tap #SapunchButtn' 'wait 1.2' 'drag Sapunch to Rect hold 4' \
  'wait 1.5' 'tap #pipeButtn' 'wait 1.2' 'press Pipe' 'move Rect' 'hold 1.5')"
shot 05-body_repair 5 1 --script "$(script 'wait 0.5' 'tap #HammerButtn' 'wait 1.2' 'drag @Hammer to Rect' 'wait 3')"
shot 06-second_wash 6 3 --script "$(script 'wait 0.5' 'tap #SapunchButtn' 'wait 1.2' 'drag Sapunch to Rect hold 4' \
  'wait 1.5' 'tap #pipeButtn' 'wait 1.2' 'drag Pipe to Rect hold 4' 'wait 1.5' 'tap #WiperButtn' 'wait 1.2' \
  'drag Wiper to Rect hold 0.5' 'wait 1.5')"
shot 07-interior 7 1 --script "$(script 'wait 0.5' 'tap #boxNbasketButtn' 'wait 1.2' 'drag Cann1 to Daba hold 0.1' \
  'wait 0.1' 'drag Apple1 to Basket hold 0.1' 'wait 0.1' 'press apple2' 'move 0.2 -1.2 0.3')"
shot 08-wiring 8 1 --script "$(script 'wait 0.5' 'drag Rect1 to Rect2' 'drag Rect3 to Rect4' 'press Rect5' \
  'move -0.5 -0.3 0.3')"
# The cleaner wiping away the glue's blobs round the new mirror.
shot 09-mirror 9 2 --script "$(script 'wait 0.5' 'tap #CutterButtn' 'wait 1.2' 'drag @Cutter to Rect' 'wait 7' \
  'tap #GlueButtn' 'wait 1.2' 'drag @Glue to Rect' 'wait 6' 'tap #CleanerButtn' 'wait 1.2' 'drag @Cleaner to Rect' 'wait 2.5')"
shot 10-tyres_paint 10 1 --script "$(script 'wait 0.5' 'tap #CleanButtn' 'wait 1.2' 'drag Cleaner to Rect' \
  'wait 9' 'tap #Wipper' 'wait 4' 'tap #Tyreebttn' 'wait 1.2' 'tap #Tyree6' 'wait 1.2' 'tap #Colorrbttn' 'wait 1.2')"
shot 11-drive_out 11 2 --color 5 --tyre 4 --screenshot "2:$work/shot.png"
shot 12-school_run 12 3 --color 6 --tyre 7 --screenshot "6.6:$work/shot.png"

# Praise at the end of a job on a phone: the bus grins and hops, stars burst across it.
shot praise-phone 4 2 --width 1266 --height 585 --script "$(script 'wait 0.5' 'tap #SapunchButtn' 'wait 1.2' \
  'drag Sapunch to Rect hold 4' 'wait 1.5' 'tap #pipeButtn' 'wait 1.2' 'drag Pipe to Rect hold 4' 'wait 0.32')"

# The idle hint: in the wash at a phone's shape the hand taps the offered soap; in the wiring at a
# tablet's it takes a plug to its socket, which glows in the plug's colour.
shot hint-phone 4 1 --width 1266 --height 585 --screenshot "5.95:$work/shot.png"
shot hint-tablet 8 2 --width 1024 --height 768 --screenshot "6.05:$work/shot.png"

# The parental gate over the title, at a phone, a tablet and a desktop shape.
for shape in "phone 1560 720" "tablet 1024 768" "desktop 1280 720"; do
  set -- $shape
  shot "gate-$1" 0 1 --width "$2" --height "$3" --script "$(script 'wait 24.5' 'tap #moreGameAction' 'wait 0.3')"
done

# The parents' corner behind the gate, a 20-minute limit chosen, at a phone and a tablet shape.
for shape in "phone 1560 720" "tablet 1024 768"; do
  set -- $shape
  shot "corner-$1" 0 1 --width "$2" --height "$3" --script "$(script 'wait 24.5' 'tap #parentsCornerAction' \
    'parent right' 'tap CornerTime2' 'wait 0.3')"
done

# The goodnight, the bus asleep in its garage: a minute of play, then the school run's two minutes
# without a change of scene.
for shape in "phone 1560 720" "tablet 1024 768"; do
  set -- $shape
  shot "goodnight-$1" 12 2 --width "$2" --height "$3" --setting playtime=1 --screenshot "189:$work/shot.png"
done
