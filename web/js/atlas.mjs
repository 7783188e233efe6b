// Places bitmaps in a square texture shared by many (an atlas), so that a frame's sprites are
// drawn from a few textures in a few draw calls. Shelves: rows of one height, filled from the
// left; a bitmap goes on the lowest shelf that is tall enough without wasting much, in the first
// gap wide enough. A bitmap let go leaves a gap that the next one of its shelf may take; a shelf
// left empty at the top is taken down, and an atlas left empty starts again.
//
// NOTE: `pad` transparent pixels lie round every bitmap, so that smoothing at its edge never
// picks up a neighbour's pixels. place() returns where the bitmap itself goes; the padded box
// starts pad pixels above and to the left.

const ROUND = 8;        // shelf heights are rounded up to this, so that near sizes share shelves
const WASTE = 1.5;      // a shelf at most this many times a bitmap's height takes it

export class Atlas {
  constructor(size, pad = 1) {
    this.size = size;
    this.pad = pad;
    this.reset();
  }

  reset() {
    this.shelves = [];  // { y, h, gaps: [[x, w], ...] in x order, used: bitmaps on it }
    this.top = 0;       // the first row above every shelf
    this.count = 0;     // bitmaps placed and not let go
  }

  get empty() {
    return this.count === 0;
  }

  // Where a w x h bitmap goes: { x, y, shelf }, or null when it does not fit.
  place(w, h) {
    const pw = w + 2 * this.pad, ph = h + 2 * this.pad;
    if (pw > this.size || ph > this.size) return null;
    let best = null;
    for (const shelf of this.shelves) {
      if (shelf.h < ph || shelf.h > WASTE * ph + ROUND) continue;
      if (best && shelf.h >= best.h) continue;
      if (shelf.gaps.some(([, gw]) => gw >= pw)) best = shelf;
    }
    if (!best) {
      const sh = Math.min(this.size, Math.ceil(ph / ROUND) * ROUND);
      if (this.top + sh > this.size) return null;
      best = { y: this.top, h: sh, gaps: [[0, this.size]], used: 0 };
      this.shelves.push(best);
      this.top += sh;
    }
    const i = best.gaps.findIndex(([, gw]) => gw >= pw);
    const [gx, gw] = best.gaps[i];
    if (gw === pw) best.gaps.splice(i, 1);
    else best.gaps[i] = [gx + pw, gw - pw];
    ++best.used;
    ++this.count;
    return { x: gx + this.pad, y: best.y + this.pad, w, h, shelf: best };
  }

  // Lets a bitmap's place go.
  free(spot) {
    const shelf = spot.shelf;
    const x = spot.x - this.pad, w = spot.w + 2 * this.pad;
    const gaps = shelf.gaps;
    let i = 0;
    while (i < gaps.length && gaps[i][0] < x) ++i;
    gaps.splice(i, 0, [x, w]);
    // Joined with the gaps on either side.
    if (i + 1 < gaps.length && gaps[i][0] + gaps[i][1] === gaps[i + 1][0]) gaps.splice(i, 2, [gaps[i][0], gaps[i][1] + gaps[i + 1][1]]);
    if (i > 0 && gaps[i - 1][0] + gaps[i - 1][1] === gaps[i][0]) gaps.splice(i - 1, 2, [gaps[i - 1][0], gaps[i - 1][1] + gaps[i][1]]);
    --shelf.used;
    --this.count;
    if (this.count === 0) return this.reset();
    // Empty shelves at the top come down, so that their rows can take a shelf of another height.
    while (this.shelves.length && this.shelves[this.shelves.length - 1].used === 0) this.top -= this.shelves.pop().h;
  }
}
