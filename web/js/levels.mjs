// The sound's levels as plain numbers: what a voice is heard at, and the music's dip under cheers.

// A voice's gain: its volume, or silence while the parents switched its group off (it plays on
// silently, so switching back on is instant).
export const heard = (volume, on) => (on ? Math.min(Math.max(volume, 0), 1) : 0);

// The level at time t of a gain scheduled as [seconds, level] points with straight lines between
// them (1 with no points).
export function levelAt(points, t) {
  if (!points.length) return 1;
  if (t >= points[points.length - 1][0]) return points[points.length - 1][1];
  if (t <= points[0][0]) return points[0][1];
  let i = 1;
  while (points[i][0] < t) ++i;
  const [t0, v0] = points[i - 1], [t1, v1] = points[i];
  return t1 > t0 ? v0 + ((v1 - v0) * (t - t0)) / (t1 - t0) : v1;
}

// The music's dip for a cheer of `seconds` starting at `now`: from wherever the level is, down to
// stage.duckLevel at the desktop's rate, held until the cheer (or the dip already planned, until
// `until`) ends, then back up. Returns the new points, or null when the music does not dip.
export function dipPoints(points, until, now, seconds, stage) {
  const low = stage.duckLevel;
  if (!(low < 1)) return null;
  const from = levelAt(points, now);
  const down = now + (Math.max(from - low, 0) / (1 - low)) * stage.duckDown;
  const end = Math.max(until, now + seconds, down);
  return [[now, from], [down, low], [end, low], [end + stage.duckUp, 1]];
}
