// What the page remembers on this device: the parents' sound switches. Scripted runs, like the
// headless runner, neither read nor write it.
import { scriptUrl } from "./page.mjs";

const SOUND_KEY = "busworkshop.sound";

// The switches as a parent last left them ({ music, sounds }), or null.
export function rememberedSound() {
  if (scriptUrl) return null;
  try {
    const text = window.localStorage.getItem(SOUND_KEY);
    if (text === null) return null;
    const v = JSON.parse(text);
    if (v && typeof v.music === "boolean" && typeof v.sounds === "boolean") return v;
    console.warn("busworkshop: the remembered sound settings are ignored: " + text);
  } catch (e) {
    console.warn("busworkshop: the remembered sound settings are ignored: " + e);
  }
  return null;
}

export function rememberSound(music, sounds) {
  if (scriptUrl) return;
  try {
    window.localStorage.setItem(SOUND_KEY, JSON.stringify({ music, sounds }));
  } catch (e) {
    console.warn("busworkshop: cannot remember the sound settings: " + e);
  }
}
