// The whole game as one script: the playthrough's scene scripts (tests/fixtures/playthrough/),
// with one pass's choices filled in from the description every runner of the playthrough reads
// (blanks.json there), ending at the school run.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const FIXTURES = path.join(__dirname, "..", "fixtures", "playthrough");
const DESCRIPTION = JSON.parse(fs.readFileSync(path.join(FIXTURES, "blanks.json"), "utf8"));
const lines = (list) => list.join("\n");

// The blanks of a pass without ads (the browser's full-screen ads wait for a tap).
function passBlanks({ bus, tyres, colours } = DESCRIPTION.one_pass, leave = "") {
  const blanks = { tyre1: String(tyres[0]), tyre2: String(tyres[1]), colour1: String(colours[0]),
                   colour2: String(colours[1]), leave, native: "", adclick: "" };
  for (const [key, text] of Object.entries(DESCRIPTION.buses[String(bus)])) blanks[key] = lines(text);
  return blanks;
}

function playthroughScript(blanks = passBlanks()) {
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
  const pass = playthroughScript(passBlanks(DESCRIPTION.one_pass, lines(DESCRIPTION.leave.home) + "\nwait 1\nstate"))
    .split("\n")
    .filter((line) => !/^(tap #moreGameAction|tap #rateUsAction|parent )/.test(line))
    .join("\n");
  return Array(times).fill(pass).join("\n");
}

module.exports = { playthroughScript, loopedPlaythroughScript, FIXTURES };
