// What the page's address may ask for.

// The address of a script to play (?script=), resolved against the page, or null when it is not a
// path on the page's own site: a data: address or another site could hand the page any taps,
// a grown-up's answers included.
export function ownScript(value, page) {
  let url;
  try {
    url = new URL(value, page);
  } catch (_) {
    return null;
  }
  const here = new URL(page);
  return url.origin === here.origin && url.protocol === here.protocol ? url.href : null;
}
