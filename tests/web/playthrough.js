// The whole game as one script: the playthrough's scene scripts (tests/fixtures/playthrough/),
// with bus 1's choices filled in, ending at the school run.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const FIXTURES = path.join(__dirname, "..", "fixtures", "playthrough");

// Selection starts at bus 2; right goes towards bus 1. Two tyre and two colour choices in the tyre
// bay, the second of each being the one the bus drives out with.
const BUS1 = {
  select: "tap RightArrow\nwait 2.5",
  panel: "@Bus1Body",
  tyre1: "4",
  tyre2: "9",
  colour1: "7",
  colour2: "3",
  body: "Bus1",
  wheel1: "tyre",
  wheel2: "tyre2",
  leave: "",
  native: "",
  adclick: "",
};

function playthroughScript(blanks = BUS1) {
  const files = fs.readdirSync(FIXTURES).filter((f) => f.endsWith(".script")).sort();
  const scenes = files.map((f) => Number(f.slice(0, 2)));
  for (let i = 0; i <= 12; ++i) if (!scenes.includes(i)) throw new Error("no playthrough script for scene " + i);
  let out = "";
  for (const f of files) {
    let text = fs.readFileSync(path.join(FIXTURES, f), "utf8");
    for (const [key, value] of Object.entries(blanks)) text = text.split("{" + key + "}").join(value);
    if (/\{\w+\}/.test(text)) throw new Error("a blank left unfilled in " + f);
    out += text + "\n";
  }
  return out;
}

// The playthrough again and again, each pass going home from the school run to the title and
// writing its game state to the trace (the script's "state") a second later. The store links are left out: each would
// open a tab of its own.
function loopedPlaythroughScript(times) {
  const pass = playthroughScript({ ...BUS1, leave: "tap #Home\nuntil-scene 0 10\nwait 1\nstate" })
    .split("\n")
    .filter((line) => !/^(tap #moreGameAction|tap #rateUsAction|parent )/.test(line))
    .join("\n");
  return Array(times).fill(pass).join("\n");
}

module.exports = { playthroughScript, loopedPlaythroughScript, FIXTURES };
