  // ---- EgoTrack.csv: the tracked lane and what comes next, frame by frame --------------------
  // egomap-plot puts this part into the viewer only for a recording with an EgoTrack.csv. It
  // extends draw() and setFrame(): the tracked lane is outlined over the frame, and its row is
  // shown beside the rows of EgoMap.csv.

  const trackColour = '#ff5a00';  // in no lane's colour: the tracked lane beside the matched one
  const tracked = { rows: data.track.rows, columns: data.track.columns.map(decodeColumn) };
  const trackCol = {};
  tracked.columns.forEach((c) => { trackCol[c.name] = c; });

  // The EgoTrack.csv row of each ego frame, by its simTime and simFrame; -1 for none.
  const trackRowOf = (function () {
    const keyOf = (columns, row) => (columns.simTime ? cellNumber(columns.simTime, row) : NaN) + '/' +
      (columns.simFrame ? cellNumber(columns.simFrame, row) : NaN);
    const rowByKey = new Map();
    for (let r = tracked.rows - 1; r >= 0; --r) rowByKey.set(keyOf(trackCol, r), r);
    const rows = new Int32Array(frames.count);
    for (let i = 0; i < frames.count; ++i) {
      const r = rowByKey.get(keyOf(col, frames.start[i]));
      rows[i] = r === undefined ? -1 : r;
    }
    return rows;
  })();

  const trackNumber = (name, row) => (trackCol[name] && row >= 0 ? cellNumber(trackCol[name], row) : NaN);

  // The two borders of a lane: its centre line moved half its width to either side.
  function laneBorders(lane) {
    const p = lane.p, n = p.length / 2, half = (lane.width > 0 ? lane.width : 3) / 2;
    const left = new Float64Array(p.length), right = new Float64Array(p.length);
    for (let i = 0; i < n; ++i) {
      const a = Math.max(0, i - 1), b = Math.min(n - 1, i + 1);
      const dx = p[2 * b] - p[2 * a], dy = p[2 * b + 1] - p[2 * a + 1], d = Math.hypot(dx, dy) || 1;
      const nx = -dy / d * half, ny = dx / d * half;
      left[2 * i] = p[2 * i] + nx; left[2 * i + 1] = p[2 * i + 1] + ny;
      right[2 * i] = p[2 * i] - nx; right[2 * i + 1] = p[2 * i + 1] - ny;
    }
    return [left, right];
  }

  function drawTrackedLane(frame) {
    const lane = byId.lane.get(trackNumber('lane_id', trackRowOf[frame]));
    if (!lane) return;
    for (const border of laneBorders(lane)) {
      line(border); stroke('#ffffff', 5, []);
      line(border); stroke(trackColour, 3, []);
    }
    drawEgo(frame);
  }

  // The columns shown, in this order: the lane and where on it, then what comes next.
  const trackShown = [['lane_id', 'link_id'], ['s'], ['t'], ['heading_error'], ['lane_width'], ['lane_change'],
    ['against_direction'], ['stopline_id', 'stopline_distance'], ['trafficlight_id', 'trafficlight_distance'],
    ['intersection_id', 'intersection_distance'], ['crosswalk_id', 'crosswalk_distance']];

  const trackBox = (function () {
    const title = el('h2', 'EgoTrack.csv');
    title.id = 'track-title';
    const note = el('div', 'The tracked lane is outlined in orange; -1: none (no lane near, or nothing within 300 m ' +
      'along the route).', 'note');
    const table = el('table');
    table.id = 'track';
    const exportTitle = document.getElementById('export-title');
    for (const e of [title, note, table]) exportTitle.parentNode.insertBefore(e, exportTitle);
    return table;
  })();

  function showTrack(frame) {
    trackBox.textContent = '';
    const row = frames.count ? trackRowOf[frame] : -1;
    document.getElementById('track-title').textContent = row < 0 ? 'EgoTrack.csv: no row for this frame'
      : 'EgoTrack.csv, line ' + (row + 2);
    if (row < 0) return;
    for (const names of trackShown) {
      if (!trackCol[names[0]]) continue;
      const tr = el('tr');
      tr.appendChild(el('th', names.join(', ')));
      const text = names.filter((n) => trackCol[n]).map((n) => cellText(trackCol[n], row)).join(', ');
      const missing = names[0].endsWith('_id') && trackNumber(names[0], row) === -1;
      const td = el('td', text, missing ? 'value not-found' : 'value');
      if (names[0] === 'lane_id' && !missing) td.style.boxShadow = 'inset 4px 0 0 ' + trackColour;
      tr.appendChild(td);
      trackBox.appendChild(tr);
    }
  }

  const drawWithoutTrack = draw, setFrameWithoutTrack = setFrame;
  draw = function () {
    drawWithoutTrack();
    if (frames.count) drawTrackedLane(current);
  };
  setFrame = function (frame, follow) {
    setFrameWithoutTrack(frame, follow);
    showTrack(current);
  };

