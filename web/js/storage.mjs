// What the page remembers on this device: what the parents' corner set (the music, the sound
// effects, the store links and the play-time limit). Scripted runs, like the headless runner,
// neither read nor write it.
import { scriptUrl } from "./page.mjs";

const CHOICE_KEY = "busworkshop.parents";
const OLD_SOUND_KEY = "busworkshop.sound";  // earlier versions remembered the sound switches only
const MOST_PLAYTIME = 1440;  // minutes

// The corner's switches as a parent last left them ({ music, sounds, links, playtime }, each
// there only if it was remembered), or null.
export function rememberedChoice() {
  if (scriptUrl) return null;
  try {
    const text = window.localStorage.getItem(CHOICE_KEY) ?? window.localStorage.getItem(OLD_SOUND_KEY);
    if (text === null) return null;
    const v = JSON.parse(text);
    const usable = v && typeof v === "object" &&
      ["music", "sounds", "links"].every((k) => v[k] === undefined || typeof v[k] === "boolean") &&
      (v.playtime === undefined || (Number.isInteger(v.playtime) && v.playtime >= 0 && v.playtime <= MOST_PLAYTIME));
    if (usable) return v;
    console.warn("busworkshop: the remembered settings are ignored: " + text);
  } catch (e) {
    console.warn("busworkshop: the remembered settings are ignored: " + e);
  }
  return null;
}

// The --setting arguments of a remembered choice, but for those the address sets itself.
export function rememberedSettings(choice, addressed) {
  if (!choice) return [];
  const out = [];
  for (const key of ["music", "sounds", "links"])
    if (typeof choice[key] === "boolean" && !addressed.some((v) => v.startsWith(key + "=")))
      out.push(key + "=" + (choice[key] ? "on" : "off"));
  if (choice.playtime !== undefined && !addressed.some((v) => v.startsWith("playtime=")))
    out.push("playtime=" + choice.playtime);
  return out;
}

export function rememberChoice(choice) {
  if (scriptUrl) return;
  try {
    window.localStorage.setItem(CHOICE_KEY, JSON.stringify(choice));
  } catch (e) {
    console.warn("busworkshop: cannot remember the parents' settings: " + e);
  }
}
