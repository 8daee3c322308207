// The egomap viewer: the map, the ego path and the rows of EgoMap.csv frame by frame, drawn on
// one canvas from the data that egomap-plot --html embedded in the page. No libraries.
'use strict';
(function () {
  const errors = document.getElementById('errors');
  window.addEventListener('error', (e) => { errors.textContent += 'error: ' + e.message + '\n'; });

  const data = JSON.parse(document.getElementById('egomap-data').textContent);
  const origin = data.origin;

  // ---- EgoMap.csv: columns of runs, read back cell by cell ----------------------------------

  // A column as the start row and the value of each run; numbers are whole multiples of
  // 10^-decimals, kept as integers so that every cell is written back exactly (the trailing
  // zeros the column left out put back).
  function decodeColumn(column) {
    const runs = column.runs, count = runs.length / 2;
    const starts = new Int32Array(count);
    const values = column.decimals >= 0 ? new Float64Array(count) : new Array(count);
    const unit = Math.pow(10, column.zeros || 0);
    let row = 0, value = 0;
    for (let i = 0; i < count; ++i) {
      if (column.decimals >= 0) { value += runs[2 * i]; values[i] = value * unit; } else values[i] = runs[2 * i];
      starts[i] = row;
      row += runs[2 * i + 1];
    }
    return { name: column.name, decimals: column.decimals, starts, values, scale: Math.pow(10, column.decimals) };
  }

  function runOf(column, row) {
    let lo = 0, hi = column.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (column.starts[mid] <= row) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  function scaledText(value, decimals) {
    let digits = String(Math.abs(value));
    if (decimals > 0) {
      digits = digits.padStart(decimals + 1, '0');
      digits = digits.slice(0, -decimals) + '.' + digits.slice(-decimals);
    }
    return (value < 0 ? '-' : '') + digits;
  }

  function cellText(column, row) {
    const v = column.values[runOf(column, row)];
    return column.decimals >= 0 ? scaledText(v, column.decimals) : v;
  }

  function cellNumber(column, row) {
    const v = column.values[runOf(column, row)];
    return column.decimals >= 0 ? v / column.scale : parseFloat(v);
  }

  const ego = { rows: data.ego.rows, columns: data.ego.columns.map(decodeColumn) };
  const col = {};
  ego.columns.forEach((c) => { col[c.name] = c; });

  // Frames: the rows of one frame share simFrame and position (one row per traffic light).
  const frames = (function () {
    const mark = new Uint8Array(ego.rows + 1);
    for (const name of ['simFrame', 'posX', 'posY']) {
      if (col[name]) col[name].starts.forEach((s) => { mark[s] = 1; });
    }
    mark[0] = 1;
    const starts = [];
    for (let r = 0; r < ego.rows; ++r) if (mark[r]) starts.push(r);
    const n = starts.length;
    const f = { count: n, start: Int32Array.from(starts), x: new Float64Array(n), y: new Float64Array(n),
      heading: new Float64Array(n), lane: new Float64Array(n), simFrame: new Float64Array(n) };
    for (let i = 0; i < n; ++i) {
      const r = starts[i];
      f.x[i] = col.posX ? cellNumber(col.posX, r) - origin[0] : NaN;
      f.y[i] = col.posY ? cellNumber(col.posY, r) - origin[1] : NaN;
      f.heading[i] = col.posH ? cellNumber(col.posH, r) : 0;
      f.lane[i] = col.lane_id ? cellNumber(col.lane_id, r) : NaN;
      f.simFrame[i] = col.simFrame ? cellNumber(col.simFrame, r) : i;
    }
    return f;
  })();
  const frameEnd = (i) => (i + 1 < frames.count ? frames.start[i + 1] : ego.rows);

  const laneColour = new Map();
  for (let i = 0; i < data.laneColours.length; i += 2) laneColour.set(data.laneColours[i], data.laneColours[i + 1]);
  const colourOf = (lane) => laneColour.get(lane) || data.offMapColour;

  // ---- The map: features with their points (metres from the origin) in a grid index ---------

  function decodePoints(list) {
    const p = new Float64Array(list.length);
    let x = 0, y = 0;
    for (let i = 0; i < list.length; i += 2) {
      x += list[i]; y += list[i + 1];
      p[i] = x / 100; p[i + 1] = y / 100;
    }
    return p;
  }

  const kinds = ['lane', 'intersection', 'crosswalk', 'link', 'arrow', 'stopline', 'trafficlight', 'sign'];
  const features = [];
  const byId = {};  // kind -> id -> first feature of that id
  for (const kind of kinds) {
    const table = data.map[kind];
    byId[kind] = new Map();
    table.rows.forEach((row, i) => {
      const p = decodePoints(table.points[i]);
      if (p.length === 0) return;
      let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
      for (let k = 0; k < p.length; k += 2) {
        minX = Math.min(minX, p[k]); maxX = Math.max(maxX, p[k]);
        minY = Math.min(minY, p[k + 1]); maxY = Math.max(maxY, p[k + 1]);
      }
      const f = { kind, row, id: row[0], p, minX, minY, maxX, maxY, index: features.length };
      if (kind === 'lane') f.width = row[3];
      features.push(f);
      if (!byId[kind].has(f.id)) byId[kind].set(f.id, f);
    });
  }

  // A uniform grid over the features' boxes: what lies in view is found without a full scan.
  const grid = (function () {
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (const f of features) {
      minX = Math.min(minX, f.minX); minY = Math.min(minY, f.minY);
      maxX = Math.max(maxX, f.maxX); maxY = Math.max(maxY, f.maxY);
    }
    if (!features.length) { minX = minY = 0; maxX = maxY = 1; }
    const size = Math.max(25, Math.sqrt(((maxX - minX) * (maxY - minY)) / Math.max(1, features.length)) * 2);
    const nx = Math.min(2048, Math.floor((maxX - minX) / size) + 1), ny = Math.min(2048, Math.floor((maxY - minY) / size) + 1);
    const cells = new Map();
    const cx = (x) => Math.max(0, Math.min(nx - 1, Math.floor((x - minX) / size)));
    const cy = (y) => Math.max(0, Math.min(ny - 1, Math.floor((y - minY) / size)));
    for (const f of features) {
      for (let i = cx(f.minX); i <= cx(f.maxX); ++i) {
        for (let j = cy(f.minY); j <= cy(f.maxY); ++j) {
          const key = j * nx + i;
          if (!cells.has(key)) cells.set(key, []);
          cells.get(key).push(f.index);
        }
      }
    }
    const seen = new Uint32Array(features.length);
    let stamp = 0;
    return {
      box: { minX, minY, maxX, maxY },
      // Features whose box meets the given one, in the order of the kinds and the tables.
      query(x0, y0, x1, y1) {
        ++stamp;
        const found = [];
        for (let i = cx(x0); i <= cx(x1); ++i) {
          for (let j = cy(y0); j <= cy(y1); ++j) {
            const list = cells.get(j * nx + i);
            if (!list) continue;
            for (const k of list) {
              if (seen[k] === stamp) continue;
              seen[k] = stamp;
              const f = features[k];
              if (f.maxX >= x0 && f.minX <= x1 && f.maxY >= y0 && f.minY <= y1) found.push(f);
            }
          }
        }
        return found.sort((a, b) => a.index - b.index);
      },
    };
  })();

  // Lane boundaries, half the width to either side, turned at each vertex by the direction
  // from the previous to the next vertex; worked out when a lane is first drawn in detail.
  function laneBand(f) {
    if (f.band) return f.band;
    const p = f.p, n = p.length / 2, h = f.width / 2, left = [], right = [];
    for (let i = 0; i < n; ++i) {
      const a = Math.max(0, i - 1), b = Math.min(n - 1, i + 1);
      const dx = p[2 * b] - p[2 * a], dy = p[2 * b + 1] - p[2 * a + 1], len = Math.hypot(dx, dy);
      if (!(len > 0) || !isFinite(h)) continue;
      left.push(p[2 * i] - (h * dy) / len, p[2 * i + 1] + (h * dx) / len);
      right.push(p[2 * i] + (h * dy) / len, p[2 * i + 1] - (h * dx) / len);
    }
    f.band = { left, right };
    return f.band;
  }

  // LaneMap.csv: each export belongs to the frame that entered its lane.
  const exportsList = data.exports.map((e) => ({ simFrame: e.simFrame, lane: e.lane, centre: decodePoints(e.centre),
    left: decodePoints(e.left), right: decodePoints(e.right), frame: -1 }));
  (function () {
    let f = 0;
    for (const e of exportsList) {
      let k = f;
      while (k < frames.count && frames.simFrame[k] !== e.simFrame) ++k;
      if (k < frames.count) { e.frame = k; f = k; }
    }
  })();

  // ---- View: map metres to canvas pixels ---------------------------------------------------

  const canvas = document.getElementById('map');
  const context = canvas.getContext('2d');
  const view = { cx: 0, cy: 0, scale: 1, width: 1, height: 1 };  // centre in metres, pixels per metre
  const px = (x) => (x - view.cx) * view.scale + view.width / 2;
  const py = (y) => (view.cy - y) * view.scale + view.height / 2;
  const mx = (sx) => (sx - view.width / 2) / view.scale + view.cx;
  const my = (sy) => view.cy - (sy - view.height / 2) / view.scale;

  function pathBox() {
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (let i = 0; i < frames.count; ++i) {
      if (!isFinite(frames.x[i]) || !isFinite(frames.y[i])) continue;
      minX = Math.min(minX, frames.x[i]); maxX = Math.max(maxX, frames.x[i]);
      minY = Math.min(minY, frames.y[i]); maxY = Math.max(maxY, frames.y[i]);
    }
    return minX <= maxX ? { minX: minX - 25, minY: minY - 25, maxX: maxX + 25, maxY: maxY + 25 } : grid.box;
  }

  function fit(box) {
    view.cx = (box.minX + box.maxX) / 2;
    view.cy = (box.minY + box.maxY) / 2;
    view.scale = Math.min(view.width / Math.max(40, box.maxX - box.minX), view.height / Math.max(40, box.maxY - box.minY));
  }

  // ---- Drawing ------------------------------------------------------------------------------

  function line(p, closed) {
    context.beginPath();
    for (let i = 0; i < p.length; i += 2) {
      if (i === 0) context.moveTo(px(p[0]), py(p[1])); else context.lineTo(px(p[i]), py(p[i + 1]));
    }
    if (closed) context.closePath();
  }

  function stroke(colour, width, dash) {
    context.strokeStyle = colour;
    context.lineWidth = width;
    context.setLineDash(dash || []);
    context.stroke();
  }

  function dot(x, y, r, fill, rim, rimWidth) {
    context.beginPath();
    context.arc(px(x), py(y), r, 0, 2 * Math.PI);
    context.fillStyle = fill;
    context.fill();
    if (rim) { context.setLineDash([]); context.strokeStyle = rim; context.lineWidth = rimWidth || 1; context.stroke(); }
  }

  function diamond(x, y, r, fill, rim) {
    const sx = px(x), sy = py(y);
    context.beginPath();
    context.moveTo(sx, sy - r); context.lineTo(sx + r, sy); context.lineTo(sx, sy + r); context.lineTo(sx - r, sy);
    context.closePath();
    context.fillStyle = fill;
    context.fill();
    context.setLineDash([]);
    context.strokeStyle = rim;
    context.lineWidth = 1;
    context.stroke();
  }

  function drawFeature(f, detail) {
    const p = f.p;
    switch (f.kind) {
      case 'lane':
        if (detail) {
          const band = laneBand(f);
          const outline = band.left.slice();
          for (let i = band.right.length - 2; i >= 0; i -= 2) outline.push(band.right[i], band.right[i + 1]);
          line(outline, true);
          context.fillStyle = '#e8e8e8';
          context.fill();
          line(band.left); stroke('#8c8c8c', 1);
          line(band.right); stroke('#8c8c8c', 1);
          line(p); stroke('#b0b0b0', 0.8, [4, 4]);
        } else {
          line(p); stroke('#b8b8b8', 1);
        }
        break;
      case 'intersection':
        line(p, true);
        context.fillStyle = 'rgba(255, 216, 77, 0.3)';
        context.fill();
        stroke('#d4a300', 1);
        break;
      case 'crosswalk':
        line(p, true);
        context.fillStyle = '#d0d0d0';
        context.fill();
        stroke('#555555', 1);
        break;
      case 'link':
        line(p); stroke('rgba(79, 134, 198, 0.8)', 1.5, [10, 4]);
        break;
      case 'arrow':
        line(p, true);
        context.fillStyle = '#ffffff';
        context.fill();
        stroke('#505050', 0.8);
        break;
      case 'stopline':
        line(p); stroke('#d62728', 3);
        break;
      case 'trafficlight':
        if (p.length > 2) { line(p); stroke('#2ca02c', 2); }
        dot(p[0], p[1], detail ? 4 : 2.5, '#2ca02c', detail ? '#ffffff' : null);
        break;
      case 'sign':
        diamond(p[0], p[1], detail ? 5 : 3, '#ff7f0e', '#ffffff');
        break;
    }
  }

  // What a zoom level shows: everything near, lanes as lines further out, only roads far out.
  function shown(kind, scale) {
    if (scale >= 1.5) return true;
    if (scale >= 0.25) return kind !== 'arrow' && kind !== 'crosswalk';
    return kind === 'link' || kind === 'intersection';
  }

  // Which sides of the canvas (with a margin for the line's width) a point lies beyond: a
  // segment whose two ends lie beyond the same side cannot show.
  function outside(sx, sy) {
    return (sx < -10 ? 1 : 0) | (sx > view.width + 10 ? 2 : 0) | (sy < -10 ? 4 : 0) | (sy > view.height + 10 ? 8 : 0);
  }

  function drawEgoPath() {
    context.lineCap = 'round';
    context.lineJoin = 'round';
    let i = 0;
    while (i < frames.count) {
      let end = i;
      while (end + 1 < frames.count && frames.lane[end + 1] === frames.lane[i]) ++end;
      context.beginPath();
      // pen: the path's current point is (lastX, lastY); segments out of view only move it.
      let lastX = Infinity, lastY = Infinity, lastSides = 0, started = false, pen = false;
      for (let k = i > 0 ? i - 1 : i; k <= end; ++k) {
        const sx = px(frames.x[k]), sy = py(frames.y[k]);
        if (!isFinite(sx) || !isFinite(sy)) continue;
        const sides = outside(sx, sy);
        if (!started) {
          started = true;
          if (!sides) { context.moveTo(sx, sy); context.lineTo(sx + 0.01, sy); pen = true; }
        } else if (lastSides & sides) {
          pen = false;
        } else {
          if (pen && k !== end && Math.abs(sx - lastX) + Math.abs(sy - lastY) < 1) continue;  // under a pixel
          if (!pen) context.moveTo(lastX, lastY);
          context.lineTo(sx, sy);
          pen = true;
        }
        lastX = sx; lastY = sy; lastSides = sides;
      }
      stroke(colourOf(frames.lane[i]), 3.5, frames.lane[i] === data.lanePlaceholder ? [2, 5] : []);
      i = end + 1;
    }
  }

  // The last export up to the frame (exports come in frame order; those of no frame are left out).
  const placedExports = exportsList.filter((e) => e.frame >= 0);
  function exportOf(frame) {
    let lo = 0, hi = placedExports.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (placedExports[mid].frame <= frame) lo = mid + 1; else hi = mid;
    }
    return lo > 0 ? placedExports[lo - 1] : null;
  }

  function drawExport(e, current) {
    const colour = colourOf(e.lane);
    line(e.left); stroke(colour, current ? 3 : 2, [6, 3]);
    line(e.right); stroke(colour, current ? 3 : 2, [6, 3]);
    for (let i = 0; i < e.centre.length; i += 2) dot(e.centre[i], e.centre[i + 1], current ? 2.5 : 1.5, colour);
  }

  // The rows of the current frame: matched lane and link outlined, lights ringed and numbered
  // nearest first, stop line and sign ringed, intersection and crosswalk outlined.
  function drawFrameFeatures(frame) {
    const first = frames.start[frame], rows = frameEnd(frame) - first;
    const idOf = (name, row) => (col[name] ? cellNumber(col[name], row) : NaN);
    const lane = byId.lane.get(idOf('lane_id', first));
    if (lane) {
      context.globalAlpha = 0.3;
      line(lane.p); stroke(colourOf(lane.id), Math.max(6, lane.width * view.scale), []);
      context.globalAlpha = 1;
    }
    const link = byId.link.get(idOf('road_id', first));
    if (link) { line(link.p); stroke('#1f4e8c', 3, [10, 4]); }
    for (const [kind, name] of [['intersection', 'interid'], ['crosswalk', 'crossid']]) {
      const f = byId[kind].get(idOf(name, first));
      if (f) { line(f.p, true); stroke('#000000', 2, [4, 3]); }
    }
    return { first, rows, idOf };
  }

  function drawRings(frame, found) {
    const ring = (f, r, label) => {
      dot(f.p[0], f.p[1], r, 'rgba(0, 0, 0, 0)', '#000000', 2.5);
      if (label) {
        context.font = 'bold 12px sans-serif';
        context.fillStyle = '#000000';
        context.fillText(label, px(f.p[0]) + r + 2, py(f.p[1]) - r);
      }
    };
    for (let r = 0; r < found.rows; ++r) {
      const light = byId.trafficlight.get(found.idOf('trafficlight_id', found.first + r));
      if (light) ring(light, 9, String(r + 1));
    }
    const stop = byId.stopline.get(found.idOf('stopline_id', found.first));
    if (stop) {
      line(stop.p); stroke('#000000', 9, []);
      line(stop.p); stroke('#d62728', 5, []);
    }
    const sign = byId.sign.get(found.idOf('sign_id', found.first));
    if (sign) ring(sign, 10, '');
  }

  function drawEgo(frame) {
    const x = frames.x[frame], y = frames.y[frame], h = frames.heading[frame];
    if (!isFinite(x) || !isFinite(y)) return;
    const sx = px(x), sy = py(y), c = Math.cos(h), s = Math.sin(h);
    const at = (a, b) => [sx + a * c - b * s, sy - (a * s + b * c)];
    context.beginPath();
    for (const [i, q] of [[12, 0], [-8, 7], [-4, 0], [-8, -7]].entries()) {
      const [qx, qy] = at(q[0], q[1]);
      if (i === 0) context.moveTo(qx, qy); else context.lineTo(qx, qy);
    }
    context.closePath();
    context.fillStyle = '#000000';
    context.fill();
    context.setLineDash([]);
    context.strokeStyle = '#ffffff';
    context.lineWidth = 1.5;
    context.stroke();
  }

  let current = 0;
  let hovered = null;

  function draw() {
    context.setTransform(window.devicePixelRatio || 1, 0, 0, window.devicePixelRatio || 1, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, view.width, view.height);
    const visible = grid.query(mx(0), my(view.height), mx(view.width), my(0));
    const detail = view.scale >= 1.5;
    for (const kind of kinds) {
      if (!shown(kind, view.scale)) continue;
      for (const f of visible) if (f.kind === kind) drawFeature(f, detail);
    }
    if (frames.count) {
      const found = drawFrameFeatures(current);
      const e = exportOf(current);
      if (e) drawExport(e, e.frame === current);
      drawEgoPath();
      drawRings(current, found);
      drawEgo(current);
    }
    if (hovered) {
      if (hovered.kind === 'trafficlight' || hovered.kind === 'sign') dot(hovered.p[0], hovered.p[1], 7, 'rgba(0, 0, 0, 0)', '#00a0ff', 3);
      else { line(hovered.p, hovered.kind !== 'lane' && hovered.kind !== 'link' && hovered.kind !== 'stopline'); stroke('#00a0ff', 3, []); }
    }
    drawScale();
  }

  function drawScale() {
    const wanted = 120 / view.scale, decade = Math.pow(10, Math.floor(Math.log10(wanted)));
    let metres = decade;
    for (const step of [2, 5]) if (decade * step <= wanted) metres = decade * step;
    document.getElementById('scale-bar').style.width = (metres * view.scale).toFixed(0) + 'px';
    document.getElementById('scale-label').textContent = metres >= 1000 ? metres / 1000 + ' km' : metres + ' m';
  }

  let pending = false;
  function redraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  }

  // ---- The current frame's rows, the export and the hovered feature as tables -----------------

  const notFound = new Map();  // column -> the group it belongs to
  for (const g of data.notFound) for (const c of g.columns) notFound.set(c, g);

  function el(tag, text, cls) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (cls) e.className = cls;
    return e;
  }

  function showRows(frame) {
    const table = document.getElementById('rows');
    table.textContent = '';
    if (!frames.count) {
      document.getElementById('rows-title').textContent = 'EgoMap.csv: no rows';
      return;
    }
    const first = frames.start[frame], end = frameEnd(frame);
    const lines = end - first === 1 ? 'line ' + (first + 2) : 'lines ' + (first + 2) + '-' + (end + 1);
    document.getElementById('rows-title').textContent = 'EgoMap.csv, ' + lines + ' (' +
      (end - first === 1 ? 'one row' : end - first + ' rows, one per traffic light') + ')';
    const head = el('tr');
    head.appendChild(el('th', 'column'));
    for (let r = first; r < end; ++r) head.appendChild(el('th', 'row ' + (r - first + 1)));
    table.appendChild(head);
    for (const c of ego.columns) {
      const tr = el('tr');
      tr.appendChild(el('th', c.name));
      const group = notFound.get(c.name);
      for (let r = first; r < end; ++r) {
        let cls = 'value';
        if (group && col[group.id] && group.values.includes(cellText(col[group.id], r))) {
          cls += ' not-found';
          if (cellText(col[group.id], r) !== '-1') cls += ' placeholder';
        }
        const td = el('td', cellText(c, r), cls);
        if (c.name === 'lane_id') td.style.boxShadow = 'inset 4px 0 0 ' + colourOf(cellNumber(c, r));
        if (cls !== 'value') td.title = cls.includes('placeholder') ? 'placeholder: nothing found' : 'not found';
        td.dataset.row = r - first;
        tr.appendChild(td);
      }
      table.appendChild(tr);
    }
  }

  function showExport(frame) {
    const e = exportOf(frame), box = document.getElementById('export');
    if (!e) { box.textContent = 'No lane exported up to this frame.'; return; }
    box.textContent = 'Lane ' + e.lane + ', ' + e.centre.length / 2 + ' rows, exported at simFrame ' +
      cellText(col.simFrame, frames.start[e.frame]) + (e.frame === frame ? ' (this frame)' : '') + '.';
  }

  function pointsText(p) {
    const shownPoints = [];
    for (let i = 0; i < p.length && i < 8; i += 2) shownPoints.push('(' + (p[i] + origin[0]).toFixed(2) + ', ' + (p[i + 1] + origin[1]).toFixed(2) + ')');
    return p.length / 2 + ' points: ' + shownPoints.join(' ') + (p.length > 8 ? ' ...' : '');
  }

  function showHover(f) {
    const box = document.getElementById('hover');
    box.textContent = '';
    if (!f) { box.textContent = 'Point at a feature to see its table row.'; return; }
    box.appendChild(el('div', f.kind + ' ' + f.id + ' (' + data.map[f.kind].table + ')', 'hover-title'));
    const table = el('table');
    const columns = data.map[f.kind].columns;
    columns.forEach((name, i) => {
      const tr = el('tr');
      tr.appendChild(el('th', name));
      tr.appendChild(el('td', String(f.row[i])));
      table.appendChild(tr);
    });
    const tr = el('tr');
    tr.appendChild(el('th', f.kind === 'arrow' ? 'drawn as' : 'coords'));
    tr.appendChild(el('td', pointsText(f.p)));
    table.appendChild(tr);
    box.appendChild(table);
  }

  // ---- Frames: slider, play, keys, address -------------------------------------------------

  const slider = document.getElementById('slider');
  slider.max = Math.max(0, frames.count - 1);
  const label = document.getElementById('frame-label');

  function setFrame(frame, follow) {
    if (!frames.count) return;
    current = Math.max(0, Math.min(frames.count - 1, frame | 0));
    slider.value = current;
    label.textContent = 'ego frame ' + (current + 1) + ' of ' + frames.count + ', simFrame ' +
      (col.simFrame ? cellText(col.simFrame, frames.start[current]) : '?');
    showRows(current);
    showExport(current);
    if (follow || following) keepInView();
    const hash = '#frame=' + frameNumberText(current);
    if (location.hash !== hash) history.replaceState(null, '', hash);
    redraw();
  }

  // The number in the address: the frame's simFrame, without needless zeros.
  function frameNumberText(frame) {
    return String(frames.simFrame[frame]);
  }

  function frameOfNumber(number) {
    for (let i = 0; i < frames.count; ++i) if (frames.simFrame[i] >= number) return i;
    return frames.count - 1;
  }

  function keepInView() {
    const sx = px(frames.x[current]), sy = py(frames.y[current]);
    if (sx < view.width * 0.15 || sx > view.width * 0.85 || sy < view.height * 0.15 || sy > view.height * 0.85) {
      view.cx = frames.x[current]; view.cy = frames.y[current];
    }
  }

  let playing = null, following = false;
  function play(on) {
    if (on === !!playing) return;
    document.getElementById('play').innerHTML = on ? '&#10074;&#10074;' : '&#9654;';
    if (!on) { clearInterval(playing); playing = null; return; }
    if (current >= frames.count - 1) setFrame(0);
    playing = setInterval(() => {
      if (current >= frames.count - 1) play(false); else setFrame(current + 1, true);
    }, 50);
  }

  document.getElementById('play').addEventListener('click', () => play(!playing));
  slider.addEventListener('input', () => setFrame(Number(slider.value)));

  function readAddress() {
    const m = /(?:^#|&)frame=([-+0-9.eE]+)/.exec(location.hash);
    if (!m || !frames.count) return false;
    setFrame(frameOfNumber(Number(m[1])), true);
    return true;
  }
  window.addEventListener('hashchange', readAddress);

  function zoom(factor, sx, sy) {
    const x = mx(sx), y = my(sy);
    view.scale = Math.max(1e-4, Math.min(500, view.scale * factor));
    view.cx = x - (sx - view.width / 2) / view.scale;
    view.cy = y + (sy - view.height / 2) / view.scale;
    redraw();
  }

  function pan(dx, dy) {
    view.cx -= dx / view.scale;
    view.cy += dy / view.scale;
    redraw();
  }

  document.addEventListener('keydown', (e) => {
    if (e.target !== document.body && e.target !== canvas && e.target !== slider) return;
    const step = e.shiftKey ? 10 : 1;
    const keys = {
      ArrowRight: () => setFrame(current + step), ArrowLeft: () => setFrame(current - step),
      PageDown: () => setFrame(current + 100), PageUp: () => setFrame(current - 100),
      Home: () => setFrame(0), End: () => setFrame(frames.count - 1), ' ': () => play(!playing),
      '+': () => zoom(1.25, view.width / 2, view.height / 2), '=': () => zoom(1.25, view.width / 2, view.height / 2),
      '-': () => zoom(0.8, view.width / 2, view.height / 2),
      w: () => pan(0, 80), s: () => pan(0, -80), a: () => pan(80, 0), d: () => pan(-80, 0),
      c: () => { view.cx = frames.x[current]; view.cy = frames.y[current]; redraw(); },
      f: () => { following = !following; if (following) keepInView(); redraw(); },
      0: () => { fit(pathBox()); redraw(); },
    };
    const action = keys[e.key.length === 1 ? e.key.toLowerCase() : e.key];
    if (!action || e.ctrlKey || e.metaKey || e.altKey) return;
    e.preventDefault();
    action();
  });

  // ---- Mouse: drag to pan, wheel to zoom, hover to see a feature, click to pick a frame --------

  let drag = null;
  canvas.addEventListener('mousedown', (e) => { drag = { x: e.offsetX, y: e.offsetY, moved: false }; canvas.focus(); });
  window.addEventListener('mouseup', (e) => {
    if (drag && !drag.moved && e.target === canvas) pickFrame(e.offsetX, e.offsetY);
    drag = null;
  });
  canvas.addEventListener('mousemove', (e) => {
    if (drag) {
      const dx = e.offsetX - drag.x, dy = e.offsetY - drag.y;
      if (Math.abs(dx) + Math.abs(dy) > 2) drag.moved = true;
      drag.x = e.offsetX; drag.y = e.offsetY;
      pan(dx, dy);
      return;
    }
    document.getElementById('cursor').textContent = 'x ' + (mx(e.offsetX) + origin[0]).toFixed(2) + ', y ' + (my(e.offsetY) + origin[1]).toFixed(2) + ' m';
    const f = featureAt(e.offsetX, e.offsetY);
    if (f !== hovered) { hovered = f; showHover(f); redraw(); }
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    zoom(Math.pow(1.0015, -e.deltaY * (e.deltaMode === 1 ? 20 : 1)), e.offsetX, e.offsetY);
  }, { passive: false });

  function segmentDistance(sx, sy, ax, ay, bx, by) {
    const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const t = l2 > 0 ? Math.max(0, Math.min(1, ((sx - ax) * dx + (sy - ay) * dy) / l2)) : 0;
    return Math.hypot(ax + t * dx - sx, ay + t * dy - sy);
  }

  function insidePolygon(x, y, p) {
    let inside = false;
    for (let i = 0, j = p.length - 2; i < p.length; j = i, i += 2) {
      if ((p[i + 1] > y) !== (p[j + 1] > y) && x < ((p[j] - p[i]) * (y - p[i + 1])) / (p[j + 1] - p[i + 1]) + p[i]) inside = !inside;
    }
    return inside;
  }

  // The feature under the pointer: points and lines within a few pixels, the top one first;
  // areas (and lane bands) when the pointer is inside them.
  const priority = { sign: -30, trafficlight: -30, stopline: -20, arrow: -15, link: -10, crosswalk: -5 };
  function featureAt(sx, sy) {
    const reach = 6 / view.scale, x = mx(sx), y = my(sy);
    const near = grid.query(x - reach, y - reach, x + reach, y + reach).filter((f) => shown(f.kind, view.scale));
    let best = null, bestScore = Infinity;
    for (const f of near) {
      const p = f.p;
      let d = Infinity;
      if (p.length === 2 || f.kind === 'trafficlight' || f.kind === 'sign') d = Math.hypot(p[0] - x, p[1] - y);
      else {
        for (let i = 0; i + 3 < p.length; i += 2) d = Math.min(d, segmentDistance(x, y, p[i], p[i + 1], p[i + 2], p[i + 3]));
        if (f.kind === 'lane') d = Math.max(0, d - f.width / 2);
        if ((f.kind === 'intersection' || f.kind === 'crosswalk' || f.kind === 'arrow') && insidePolygon(x, y, p)) d = 0;
      }
      if (d > reach) continue;
      // Small things win over the lanes and areas they lie on.
      const score = d * view.scale + (priority[f.kind] || 0);
      if (score < bestScore) { best = f; bestScore = score; }
    }
    return best;
  }

  function pickFrame(sx, sy) {
    let best = -1, bestDistance = 8;
    for (let i = 0; i < frames.count; ++i) {
      const d = Math.hypot(px(frames.x[i]) - sx, py(frames.y[i]) - sy);
      if (d < bestDistance) { best = i; bestDistance = d; }
    }
    if (best >= 0) setFrame(best);
  }

  /* @EGOMAP_TRACK@: egomap-plot puts the part that shows EgoTrack.csv here, or drops this line */
  // ---- Start ----------------------------------------------------------------------------------

  function resize() {
    const ratio = window.devicePixelRatio || 1;
    const w = canvas.clientWidth || 800, h = canvas.clientHeight || 600;
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(h * ratio);
    view.width = w;
    view.height = h;
  }

  document.getElementById('title').textContent = 'egomap: ' + data.dataDir;
  document.title = 'egomap: ' + data.dataDir;
  resize();
  fit(pathBox());
  new ResizeObserver(() => { resize(); draw(); }).observe(canvas);
  if (!readAddress()) setFrame(0);
  draw();
  document.body.dataset.firstDrawMs = performance.now().toFixed(0);

  // For scripts driving the page (and its browser test): the frame, and where a map point is.
  window.egomapViewer = {
    frame: () => current,
    setFrame: (frame) => setFrame(frame),
    toScreen: (x, y) => [px(x - origin[0]), py(y - origin[1])],
  };
})();
