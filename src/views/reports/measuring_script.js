(function () {
  var sy = window.scrollY || window.pageYOffset || 0;
  var de = document.documentElement, body = document.body;
  function box(el) { var r = el.getBoundingClientRect(); return { top: r.top + sy, bottom: r.bottom + sy }; }
  function within(el, tag) { for (var p = el.parentElement; p; p = p.parentElement) if (p.tagName === tag) return true; return false; }
  function inSvg(el) { for (var p = el.parentElement; p; p = p.parentElement) if (p.tagName.toLowerCase() === 'svg') return true; return false; }
  var height = Math.max(de.scrollHeight, body ? body.scrollHeight : 0);
  var scrollWidth = Math.max(de.scrollWidth, body ? body.scrollWidth : 0);
  var width = de.clientWidth;
  var atoms = [], replaced = [], inkBoxes = [], blocks = [], lines = [];
  var atomTags = { TR:1, H1:1, H2:1, H3:1, H4:1, H5:1, H6:1, P:1, LI:1, IMG:1, SVG:1, CANVAS:1, VIDEO:1, HEADER:1,
                   FOOTER:1, DT:1, DD:1, PRE:1, BLOCKQUOTE:1, FIGURE:1 };
  var replacedTags = { IMG:1, SVG:1, CANVAS:1, VIDEO:1 };
  var all = body ? body.getElementsByTagName('*') : [];
  for (var i = 0; i < all.length; i++) {
    var el = all[i], tag = el.tagName.toUpperCase();
    if (tag === 'STYLE' || tag === 'SCRIPT' || tag === 'BR') continue;
    if (tag !== 'SVG' && inSvg(el)) continue;
    var cs = getComputedStyle(el);
    if (cs.display === 'none' || cs.visibility === 'hidden') continue;
    var b = box(el);
    if (!(b.bottom - b.top > 0.5)) continue;
    var heading = /^H[1-6]$/.test(tag), inHead = within(el, 'THEAD');
    var textChild = false;
    if (!within(el, 'TR') && tag !== 'TR') {
      for (var c = el.firstChild; c; c = c.nextSibling)
        if (c.nodeType === 3 && /\S/.test(c.nodeValue)) { textChild = true; break; }
    }
    var cls = el.classList;
    var avoid = (cs.breakInside || '').indexOf('avoid') >= 0 || (cs.pageBreakInside || '').indexOf('avoid') >= 0;
    if (atomTags[tag] || avoid || cls.contains('label') || cls.contains('plainhead') || textChild)
      atoms.push({ top: b.top, bottom: b.bottom, heading: heading, inHead: inHead });
    if (replacedTags[tag]) replaced.push([b.top, b.bottom]);
    var bg = cs.backgroundColor;
    var hasBg = bg && bg !== 'transparent' && !/^rgba\(.*,\s*0\)$/.test(bg);
    var borders = parseFloat(cs.borderTopWidth) + parseFloat(cs.borderBottomWidth) + parseFloat(cs.borderLeftWidth) + parseFloat(cs.borderRightWidth);
    if (hasBg || borders > 0 || (cs.backgroundImage && cs.backgroundImage !== 'none')) inkBoxes.push([b.top, b.bottom]);
    var d = cs.display;
    if (d.indexOf('inline') !== 0 && d.indexOf('table-cell') !== 0 && d.indexOf('table-column') !== 0)
      blocks.push({ top: b.top, bottom: b.bottom, heading: heading, inHead: inHead });
  }
  if (body) {
    var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, null);
    var range = document.createRange();
    for (var t = walker.nextNode(); t; t = walker.nextNode()) {
      if (!/\S/.test(t.nodeValue)) continue;
      var p = t.parentElement;
      if (p && (p.closest('style') || p.closest('script'))) continue;
      range.selectNodeContents(t);
      var rects = range.getClientRects();
      for (var k = 0; k < rects.length; k++)
        if (rects[k].height > 0.5 && rects[k].width > 0) lines.push([rects[k].top + sy, rects[k].bottom + sy]);
    }
  }
  atoms.sort(function (a, b) { return a.top - b.top || a.bottom - b.bottom; });
  var contentBottom = 0;
  atoms.forEach(function (a) { contentBottom = Math.max(contentBottom, a.bottom); });
  [lines, replaced, inkBoxes].forEach(function (l) { l.forEach(function (x) { contentBottom = Math.max(contentBottom, x[1]); }); });
  if (body) for (var ch = body.firstElementChild; ch; ch = ch.nextElementSibling) {
    var ct = ch.tagName.toUpperCase();
    if (ct === 'STYLE' || ct === 'SCRIPT') continue;
    var cb = box(ch);
    if (cb.bottom - cb.top > 0.5) contentBottom = Math.max(contentBottom, cb.bottom);
  }
  var forbidden = [];
  atoms.forEach(function (a, idx) {
    forbidden.push([a.top, a.bottom]);
    if (a.heading) {
      for (var j = idx + 1; j < atoms.length; j++) {
        var n = atoms[j];
        if (n.top >= a.bottom - 0.5 && !n.heading) { forbidden.push([a.top, n.bottom]); break; }
      }
    }
  });
  var tables = [];
  var tableEls = body ? body.getElementsByTagName('table') : [];
  for (var ti = 0; ti < tableEls.length; ti++) {
    var table = tableEls[ti], tb = box(table);
    var tbody = table.tBodies[0];
    if (tbody && tbody.rows.length) forbidden.push([tb.top, box(tbody.rows[0]).bottom]);
    var head = table.tHead;
    if (head && head.rows.length) {
      var hb = box(head);
      if (hb.bottom - hb.top > 0.5) tables.push({ top: tb.top, bottom: tb.bottom, headTop: hb.top, headBottom: hb.bottom });
    }
  }
  lines.forEach(function (l) { forbidden.push(l); });
  replaced.forEach(function (r) { forbidden.push(r); });
  function zones(list) {
    var z = list.map(function (x) { return [x[0] + 0.5, x[1] - 0.5]; }).filter(function (x) { return x[0] < x[1]; });
    z.sort(function (a, b) { return a[0] - b[0]; });
    var out = [];
    z.forEach(function (x) {
      if (out.length && x[0] <= out[out.length - 1][1]) out[out.length - 1][1] = Math.max(out[out.length - 1][1], x[1]);
      else out.push([x[0], x[1]]);
    });
    return out;
  }
  var noCut = zones(forbidden), noLineCut = zones(lines.concat(replaced));
  function inside(v, z) {
    var lo = 0, hi = z.length - 1, found = -1;
    while (lo <= hi) { var mid = (lo + hi) >> 1; if (z[mid][0] < v) { found = mid; lo = mid + 1; } else hi = mid - 1; }
    return found >= 0 && v < z[found][1];
  }
  function pick(cands, z) {
    var seen = {}, out = [];
    cands.forEach(function (v) {
      v = Math.round(v * 100) / 100;
      if (seen[v] || inside(v, z)) return;
      seen[v] = true; out.push(v);
    });
    return out.sort(function (a, b) { return a - b; });
  }
  var cands = [height, contentBottom], starts = [];
  atoms.forEach(function (a) { if (!a.inHead) { cands.push(a.top); starts.push(a.top); if (!a.heading) cands.push(a.bottom); } });
  blocks.forEach(function (b) { if (!b.inHead) { cands.push(b.top); if (!b.heading) cands.push(b.bottom); } });
  tables.forEach(function (t) { cands.push(t.top); cands.push(t.bottom); });
  var lineCands = [];
  lines.concat(replaced).forEach(function (l) { lineCands.push(l[0]); lineCands.push(l[1]); });
  var inkAll = atoms.map(function (a) { return [a.top, a.bottom]; }).concat(lines, replaced, inkBoxes);
  inkAll.sort(function (a, b) { return a[0] - b[0]; });
  var ink = [];
  inkAll.forEach(function (x) {
    if (ink.length && x[0] <= ink[ink.length - 1][1]) ink[ink.length - 1][1] = Math.max(ink[ink.length - 1][1], x[1]);
    else ink.push([x[0], x[1]]);
  });
  starts.sort(function (a, b) { return a - b; });
  var forced = [];
  var pbs = body ? body.getElementsByClassName('pb') : [];
  for (var f = 0; f < pbs.length; f++) forced.push(box(pbs[f]).top);
  var bodyBottom = body ? box(body).bottom : contentBottom;
  return JSON.stringify({ height: height, contentBottom: contentBottom, width: width, bodyBottom: bodyBottom,
    scrollWidth: scrollWidth, breaks: pick(cands, noCut), lineBreaks: pick(lineCands, noLineCut), starts: starts,
    ink: ink, tables: tables, forced: forced, textTops: lines.map(function (l) { return l[0]; }) });
})()
