// The game's sound in Web Audio: clips synthesised by the module, voices per sound source, the
// parents' switches, the music's dip under cheers and the desktop's limiter.
import { Module, scriptUrl } from "./page.mjs";
import { heard, dipPoints } from "./levels.mjs";

let audio = null, master = null, musicBus = null, unlocked = false, paused = false;
const clipNames = new Map();  // name -> index in the module's list
const buffers = new Map();    // name -> AudioBuffer, null when it cannot be made
const voices = new Map();     // source -> { node, gain, volume, music }
// The output stage, from the module (the desktop's own): the limiter's curve and the music's dip.
const stage = { curve: null, range: 1, duckLevel: 1, duckDown: 0.05, duckUp: 0.6 };
// The music bus's gain as scheduled: [seconds, level] points, straight lines between them.
let duckPoints = [], duckUntil = 0;
const loops = new Map();      // source -> { clip, volume, music, duck }: loops that are playing in the game
const mix = { music: true, effects: true };  // the parents' switches

function clipIndex(name) {
  if (!clipNames.size)
    for (let i = 0, n = Module._bw_clip_count(); i < n; ++i) clipNames.set(Module.UTF8ToString(Module._bw_clip_name(i)), i);
  return clipNames.get(name);
}

// ------------------------------------------------------------------ making the clips

// Clips are made a slice of a few milliseconds at a time, between frames and after them, so
// neither the start nor a touch ever waits for sound: the short effects first, the music last
// (a moment after the first frame; the loops start once their clip is there).
const queue = [];        // names still to make
let making = null;       // the name being made
const ONE_SHOT_PATIENCE_MS = 300;  // a one-shot whose clip comes later than this is not played
const waiting = new Map();         // source -> { clip, volume, music, duck, asked }: one-shots asked for early

function fillQueue() {
  clipIndex("");
  queue.push(...[...clipNames.keys()].filter((n) => n !== "music"));
  if (clipNames.has("music")) queue.push("music");
}

// Makes clips for about budgetMs; true while some are left to make.
export function makeClips(budgetMs) {
  if (scriptUrl) return false;
  if (!clipNames.size) fillQueue();
  const until = performance.now() + budgetMs;
  while (performance.now() < until) {
    if (making === null) {
      while (queue.length && buffers.has(queue[0])) queue.shift();
      if (!queue.length) return false;
      making = queue.shift();
      if (!Module._bw_clip_begin(clipIndex(making))) {
        clipMade(making, 0);
        continue;
      }
    }
    const n = Module._bw_clip_work(Math.max(0.5, until - performance.now()));
    if (n === 0) return true;  // the slice is spent
    clipMade(making, n);
  }
  return making !== null || queue.length > 0;
}

// A clip made (n samples; 0 when it cannot be): into an audio buffer, straight from the module's
// memory, then the voices that waited for it.
function clipMade(name, n) {
  let buffer = null;
  if (n > 0) {
    const at = Module._bw_clip_samples() >> 2;
    const pcm = Module.HEAPF32.subarray(at, at + n);
    const rate = Module._bw_clip_rate();
    buffer = window.AudioBuffer ? new AudioBuffer({ length: n, sampleRate: rate, numberOfChannels: 1 }) : { pcm: pcm.slice(), rate };
    if (window.AudioBuffer) buffer.copyToChannel(pcm, 0);
  }
  Module._bw_clip_free();
  making = null;
  buffers.set(name, buffer);
  if (!unlocked || audio.state !== "running") return;
  startLoops();
  const now = performance.now();
  for (const [source, w] of waiting)
    if (w.clip === name) {
      waiting.delete(source);
      if (now - w.asked <= ONE_SHOT_PATIENCE_MS) startVoice(source, w.clip, w.volume, false, w.music, w.duck);
    }
}

// The clip's audio buffer, or null while it is not made (or cannot be).
function bufferOf(name) {
  const b = buffers.get(name);
  if (!b || !b.pcm) return b || null;
  const buffer = audio.createBuffer(1, b.pcm.length, b.rate);  // a browser without the AudioBuffer constructor
  buffer.copyToChannel(b.pcm, 0);
  buffers.set(name, buffer);
  return buffer;
}

// The audio context and its output, made a moment after the first frame, before any touch:
// making one takes a phone's browser long enough (125 ms at rate 4 here) to hold up the frame a
// first touch lands in. It waits, suspended, for that touch.
export function prepareAudio() {
  if (audio || scriptUrl) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  audio = new Context();
  audio.suspend();  // also where the browser would let sound start unasked: the first touch starts it
  // Effects and the music (through its own bus, for the dip under cheers) meet in master.
  master = audio.createGain();
  musicBus = audio.createGain();
  musicBus.connect(master);
  connectOutput();
}

// Browsers let sound start only from a touch, click or key: the first one starts it, and the
// loops the game is already playing (the music) begin then.
export function unlockAudio() {
  if (unlocked || scriptUrl) return;
  prepareAudio();
  if (!audio) return;
  audio.resume().then(() => {
    if (unlocked) return;
    unlocked = true;
    startLoops();
    if (paused) audio.suspend();  // touched while the turn hint shows
  }, () => {});
}

// Sound pauses with the game (the music would otherwise play on behind the turn hint).
export function pauseAudio(now) {
  paused = now;
  if (!audio || !unlocked) return;
  if (now) audio.suspend();
  else audio.resume().then(startLoops, () => {});
}

// The loops the game is playing that have no voice yet (started while sound was off).
function startLoops() {
  for (const [source, loop] of loops)
    if (!voices.has(source)) startVoice(source, loop.clip, loop.volume, true, loop.music, loop.duck);
}

export function outputStage(curve, range, duckLevel, duckDown, duckUp) {
  Object.assign(stage, { curve, range, duckLevel, duckDown, duckUp });
  if (audio) connectOutput();  // touched before the game had started
}

// The sum of everything goes through the limiter: scaled into its curve's range, then bent.
function connectOutput() {
  master.disconnect();
  if (!stage.curve) {
    master.connect(audio.destination);
    return;
  }
  const into = audio.createGain();
  into.gain.value = 1 / stage.range;
  const limiter = audio.createWaveShaper();
  limiter.curve = stage.curve;
  limiter.oversample = "none";
  master.connect(into).connect(limiter).connect(audio.destination);
}

// A cheer takes the music down for as long as it lasts: from wherever the music's level is now,
// at the desktop's rates, so a second cheer extends the dip without a jump.
function duckMusic(seconds) {
  const points = dipPoints(duckPoints, duckUntil, audio.currentTime, seconds, stage);
  if (!points) return;
  const [[now, from], [down, low], [until], [up]] = points;
  const g = musicBus.gain;
  g.cancelScheduledValues(now);
  g.setValueAtTime(from, now);
  g.linearRampToValueAtTime(low, down);
  g.setValueAtTime(low, until);
  g.linearRampToValueAtTime(1, up);
  duckPoints = points;
  duckUntil = until;
}

const heardNow = (volume, music) => heard(volume, music ? mix.music : mix.effects);

export function mixEvent(music, effects) {
  mix.music = !!music;
  mix.effects = !!effects;
  for (const v of voices.values()) v.gain.gain.value = heardNow(v.volume, v.music);
}

function stopVoice(source) {
  waiting.delete(source);
  const v = voices.get(source);
  if (!v) return;
  voices.delete(source);
  v.node.onended = null;
  try {
    v.node.stop();
  } catch (_) {
    /* already ended */
  }
  v.node.disconnect();
  v.gain.disconnect();
}

function startVoice(source, clip, volume, loop, music, duck) {
  const buffer = bufferOf(clip);
  if (!buffer) return;
  const node = audio.createBufferSource();
  node.buffer = buffer;
  node.loop = loop;
  const gain = audio.createGain();
  gain.gain.value = heardNow(volume, music);
  node.connect(gain).connect(music ? musicBus : master);
  if (duck && !music && gain.gain.value > 0) duckMusic(buffer.duration);
  const voice = { node, gain, volume, music };
  node.onended = () => {
    if (voices.get(source) === voice) stopVoice(source);
  };
  voices.set(source, voice);
  node.start();
}

// A sound source plays one clip at a time: playing again restarts it.
export function soundEvent(kind, source, clip, volume, loop, music, duck) {
  stopVoice(source);
  if (kind !== 0 || !loop) loops.delete(source);
  if (kind !== 0) return;
  if (loop) loops.set(source, { clip, volume, music: !!music, duck: !!duck });
  // Before the first touch there is no sound; one-shot sounds are not saved up for later, but
  // one whose clip is still being made plays if the clip comes in a moment.
  if (!unlocked || audio.state !== "running") return;
  if (!loop && !buffers.has(clip)) {
    waiting.set(source, { clip, volume, music: !!music, duck: !!duck, asked: performance.now() });
    const at = queue.indexOf(clip);
    if (at > 0) queue.unshift(...queue.splice(at, 1));  // next to be made
    return;
  }
  startVoice(source, clip, volume, loop, !!music, !!duck);
}

// For tests.
export const audioState = () => (audio ? audio.state : "none");
export const voiceCount = () => voices.size;
// Voices heard now (a switched-off group's voices play on at no volume).
export const heardVoiceCount = () => [...voices.values()].filter((v) => v.gain.gain.value > 0).length;
export const mixState = () => ({ music: mix.music, effects: mix.effects });
