"""egomap: a recorded drive annotated with a high-definition road map, from Python.

The same engine as the egomap command, with the same answers:

    m = egomap.Map("maps/city")                  # the tables, read once
    m.lookup(x, y, heading)                      # one pose: the records around it
    m.lookup_many(poses)                         # a DataFrame (posX, posY, posH) in, one aligned out
    ego, lanes = egomap.annotate(m, "run-0001")  # a whole run: EgoMap.csv and LaneMap.csv
    egomap.read_objstate("run-0001")             # ObjState.csv as the run reads it

egomap.codes says what the code columns mean, as the importers (egomap-import) write them: a
dict from a column name to a dict from code to meaning, for the EgoMap.csv columns lane_type,
lane_turn, road_fc, road_type and traffic_light_type and the table fields they come from
(link_fc, link_type, trafficlight_type, link_direction); maps made otherwise may use codes of
their own. As a categorical: frame.lane_type.map(egomap.codes["lane_type"]).astype("category").
"""
import operator
import os
import sys
import threading

import numpy as np
import pandas as pd

from . import _egomap
from ._egomap import (Arrow, Crosswalk, Error, Intersection, Lane, Link, Lookup, MapWarning, Sign, StopLine,
                      TrafficLight)
from ._egomap import _time_frame_lookups  # noqa: F401  (the benchmark's)

__version__ = _egomap.__version__

__all__ = ["Arrow", "Crosswalk", "Error", "Intersection", "Lane", "Link", "Lookup", "Map", "MapWarning", "Sign",
           "StopLine", "TrafficLight", "annotate", "codes", "read_objstate"]

# The classes made by the compiled module are shown as the package's.
for _cls in (Arrow, Crosswalk, Error, Intersection, Lane, Link, Lookup, MapWarning, Sign, StopLine, TrafficLight):
    _cls.__module__ = __name__
del _cls

codes = {
    "lane_type": {0: "other", 1: "driving", 2: "ramp (entry, exit, onRamp, offRamp, connectingRamp)",
                  3: "bidirectional", 4: "shoulder, border or stop lane", 5: "parking", 6: "biking",
                  7: "sidewalk or walking", 8: "bus, taxi, HOV, tram or rail"},
    "lane_turn": {0: "straight (or outside a junction)", 1: "left", 2: "right", 3: "U-turn"},
    "road_fc": {0: "other", 1: "motorway", 2: "rural", 3: "town", 4: "low speed", 5: "pedestrian", 6: "bicycle"},
    "road_type": {0: "road outside a junction", 1: "road inside a junction"},
    "link_direction": {0: "lanes both ways", 1: "only lanes along the link's line",
                       2: "only lanes against the link's line"},
    "traffic_light_type": {0: "other", 1: "vehicles", 2: "pedestrians", 3: "bicycles"},
}
codes["link_fc"] = codes["road_fc"]
codes["link_type"] = codes["road_type"]
codes["trafficlight_type"] = codes["traffic_light_type"]
# The column groups of a lookup_many row, each with the column whose value says whether the
# feature was found and the values it holds when it was not (the not-found value, and the
# placeholder's id where a run writes the placeholder record).
_NOT_FOUND = _egomap._not_found
_GROUPS = [
    (["lane_id", "lane_type", "lane_width", "lane_turn"], "lane_id", _NOT_FOUND["lane"]),
    (["road_id", "road_fc", "road_type", "road_speed_max", "road_speed_min"], "road_id", _NOT_FOUND["link"]),
    (["interid"], "interid", _NOT_FOUND["intersection"]),
    (["crossid"], "crossid", _NOT_FOUND["crosswalk"]),
    (["stopline_id", "stopline_type", "stopline_ref_link", "stopline_ref_lane", "stopline_x1", "stopline_y1",
      "stopline_x2", "stopline_y2"], "stopline_id", _NOT_FOUND["stopline"]),
    (["trafficlight_id", "traffic_light_type", "trafficlight_ref_link", "traffic_head", "traffic_light_x",
      "traffic_light_y"], "trafficlight_id", _NOT_FOUND["trafficlight"]),
    (["sign_id", "sign_type1", "sign_ref_link", "sign_x", "sign_y"], "sign_id", _NOT_FOUND["sign"]),
]

_INVALID_CHOICES = ("raise", "mark")
_MISSING_CHOICES = ("run", "na")


def _path_text(path, what):
    """The text of a path argument (str or os.PathLike); ValueError for a NUL byte, which no
    file name can hold."""
    text = os.fspath(path)
    if isinstance(text, bytes):
        text = os.fsdecode(text)
    if "\0" in text:
        raise ValueError(f"{what} holds a NUL byte: {text!r}")
    return text


def _require_map_tables(map_dir):
    """egomap.Error for an existing folder that holds none of the map's tables (the message of
    egomap-batch); a missing folder is left to the reader, which raises FileNotFoundError."""
    if not os.path.isdir(map_dir):
        return
    tables = _egomap._map_tables
    if any(os.path.isfile(os.path.join(map_dir, table)) for table in tables):
        return
    problem = f"map folder {map_dir} holds none of the map tables (looked for {', '.join(tables)})"
    if os.path.isfile(os.path.join(map_dir, "ObjState.csv")):
        problem += "; it holds ObjState.csv: are the map folder and the data folder swapped?"
    raise Error(problem)


def _folder_identity(map_dir):
    """What tells one reading of a map folder from another: the folder's real path and, per
    table, its device, inode, size and modification time (None for a table not there)."""
    identity = [os.path.realpath(map_dir)]
    for table in _egomap._map_tables:
        try:
            info = os.stat(os.path.join(map_dir, table))
            identity.append((info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns))
        except OSError:
            identity.append(None)
    return tuple(identity)


# The maps this process read when unpickling, by folder identity: each folder is read once
# per process (a Dask worker reads it for its first task), again only when its files change.
_unpickled_maps = {}
_unpickled_lock = threading.Lock()


def _unpickle_map(map_dir):
    """The Map a pickled Map stands for: the one this process read of the folder as it is now."""
    key = _folder_identity(map_dir)
    with _unpickled_lock:
        found = _unpickled_maps.get(key)
        if found is None:
            found = _unpickled_maps[key] = Map(map_dir)
        return found


def _default_threads():
    """The threads of a call given none: within a Dask worker its threads (its share of the
    machine), else None, which the module takes as every processor this process may use."""
    distributed = sys.modules.get("distributed")
    if distributed is None:
        return None
    try:
        worker = distributed.get_worker()
    except ValueError:  # not in a worker's task
        return None
    state = getattr(worker, "state", worker)
    return max(1, int(state.nthreads))


def _thread_count(threads):
    if threads is None:
        return _default_threads()
    if isinstance(threads, (bool, np.bool_)):
        raise TypeError("threads must be an int or None, not a bool")
    try:
        return operator.index(threads)
    except TypeError:
        raise TypeError(f"threads must be an int or None, not {type(threads).__name__}") from None


def _pose_numbers(values, name):
    """One pose column as a one-dimensional float64 array; pandas' missing values become NaN
    (an invalid pose, as NaN is)."""
    if isinstance(values, (pd.Series, pd.Index, pd.api.extensions.ExtensionArray)):
        dtype = values.dtype
        if pd.api.types.is_bool_dtype(dtype) or not pd.api.types.is_numeric_dtype(dtype):
            raise ValueError(f"{name} must hold numbers, not {dtype}")
        return np.asarray(values.to_numpy(dtype="float64", na_value=np.nan))
    array = np.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"{name} must be a one-dimensional array, not one of {array.ndim} dimensions")
    if array.dtype.kind not in "fiu":
        raise ValueError(f"{name} must hold numbers, not {array.dtype}")
    return np.ascontiguousarray(array, dtype=np.float64)


def _poses(x, y, heading):
    """(x, y, heading, index) of lookup_many's arguments: a DataFrame with posX, posY and posH,
    or three columns (arrays, lists or Series with one index)."""
    if isinstance(x, pd.DataFrame):
        if y is not None or heading is not None:
            raise TypeError("lookup_many takes a DataFrame of poses alone, or x, y and heading")
        absent = [c for c in ("posX", "posY", "posH") if c not in x.columns]
        if absent:
            raise ValueError(f"the poses have no column {', '.join(absent)} (lookup_many reads posX, posY, posH)")
        x, y, heading = x["posX"], x["posY"], x["posH"]
    elif y is None or heading is None:
        raise TypeError("lookup_many needs x, y and heading, or a DataFrame of poses")
    return _paired(((x, "x"), (y, "y"), (heading, "heading")), "lookup_many")


def _listed(words):
    """'a, b and c' of the words."""
    return ", ".join(words[:-1]) + " and " + words[-1]


def _paired(given, caller):
    """(*columns, index) of (value, name) pairs: numbers of one length, paired by the index their
    Series share (a range for arrays); Series with different indexes are an error."""
    names = _listed([n for _, n in given])
    indexes = [v.index for v, _ in given if isinstance(v, pd.Series)]
    for other in indexes[1:]:
        if not other.equals(indexes[0]):
            raise ValueError(f"{names} are Series with different indexes; {caller} pairs them by index, "
                             "so give them one index (or pass arrays to pair them by position)")
    columns = [_pose_numbers(v, n) for v, n in given]
    lengths = [len(c) for c in columns]
    if len(set(lengths)) != 1:
        raise ValueError(f"{names} must have the same length, not {_listed([str(n) for n in lengths])}")
    index = indexes[0] if indexes else pd.RangeIndex(lengths[0])
    if len(index) != lengths[0]:
        raise ValueError(f"the Series of {len(index)} poses and the arrays of {lengths[0]} differ in length")
    return (*columns, index)


def _track_poses(x, y, heading, time):
    """(x, y, heading, time, index) of track's arguments: a DataFrame with posX, posY, posH and
    simTime, or four columns (arrays, lists or Series with one index)."""
    if isinstance(x, pd.DataFrame):
        if y is not None or heading is not None or time is not None:
            raise TypeError("track takes a DataFrame of poses alone, or x, y, heading and time")
        absent = [c for c in ("posX", "posY", "posH", "simTime") if c not in x.columns]
        if absent:
            raise ValueError(f"the poses have no column {', '.join(absent)} (track reads posX, posY, posH, simTime)")
        x, y, heading, time = x["posX"], x["posY"], x["posH"], x["simTime"]
    elif y is None or heading is None or time is None:
        raise TypeError("track needs x, y, heading and time, or a DataFrame of poses")
    return _paired(((x, "x"), (y, "y"), (heading, "heading"), (time, "time")), "track")


def _with_missing_values(frame):
    """The frame with pandas' missing values where a feature was not found: nullable integer
    columns (Int64) and NaN in the number columns."""
    columns = {}
    for names, key, not_found in _GROUPS:
        absent = np.isin(frame[key].to_numpy(), not_found)
        for name in names:
            values = frame[name].to_numpy()
            if values.dtype.kind == "i":
                columns[name] = pd.arrays.IntegerArray(values, absent.copy())
            else:
                columns[name] = np.where(absent, np.nan, values)
    return frame.assign(**columns)


class Map:
    """A map folder, read once.

    Map(map_dir) reads the tables of the folder (hd_link.csv, hd_lane.csv, ...) with the
    readers of the egomap command and keeps them indexed as its fast path does, so that any
    number of lookups, on any number of threads, ask the same loaded map.

    What the readers report goes to Map.messages, and once to Python's warnings as one
    egomap.MapWarning. Raises FileNotFoundError when map_dir is not there, egomap.Error when it
    holds none of the map's tables and ValueError for a path with a NUL byte.

    A Map pickles as its folder: unpickled (on a Dask worker, in a process pool) it is the Map
    that process read of the folder, read once per process and again only when the tables'
    files change.
    """

    __slots__ = ("_map", "__weakref__")

    def __init__(self, map_dir):
        path = _path_text(map_dir, "map_dir")
        _require_map_tables(path)
        self._map = _egomap.Map(path)

    def __reduce__(self):
        return _unpickle_map, (self.map_dir,)

    def __repr__(self):
        return repr(self._map)

    @property
    def map_dir(self):
        """The folder read."""
        return self._map.map_dir

    @property
    def messages(self):
        """The lines the egomap command prints on standard error for this map on an ego frame
        (it prints them again on every one), in order: the readers' lines and the queries' lines
        for tables without records. Empty for a clean map."""
        return self._map.messages

    @property
    def arrow_messages(self):
        """The lines of the arrow table's reader (hd_arrow.csv, which no run reads)."""
        return self._map.arrow_messages

    @property
    def tables(self):
        """The tables as read, a dict of pandas DataFrames: link, lane, intersection, crosswalk,
        stopline, trafficlight, sign and arrow. One row per record in file order, one column per
        record field; point lists are lists of (x, y) tuples, id lists lists of ints."""
        return self._map.tables

    def lookup(self, x, y, heading):
        """Looks up one pose (map coordinates in metres, heading in radians counter-clockwise
        from +x) and returns an egomap.Lookup."""
        return self._map.lookup(x, y, heading)

    def lookup_many(self, x, y=None, heading=None, threads=None, *, invalid="raise", missing="run"):
        """Looks up many poses: a DataFrame with posX, posY and posH columns (lookup_many(poses)),
        or x, y and heading as one-dimensional arrays, lists or Series of numbers of one length
        (nullable integer arrays too).

        Returns a pandas DataFrame with one row per pose, indexed like the input (the Series' or
        the DataFrame's index, so that poses.assign(lane=m.lookup_many(poses).lane_id) and
        pd.concat([poses, found], axis=1) pair every row with its own pose; a range for arrays),
        with the columns of EgoMap.csv from posX to sign_y (the input pose in posX, posY and
        posH), where the per-light columns are those of the nearest light and trafficlight_count
        says how many lights lie within 90 m. Series with different indexes are a ValueError,
        not paired by position.

        missing="run" (the default) gives the values a run writes, not-found values included
        (lane_id 50000 and road_id 40000 with their placeholder columns, interid 10000, crossid
        20000, -1 for the stop line, light and sign; -1 in the lane or link columns where a run
        writes no row, the table having no records), so the rows equal EgoMap.csv's.
        missing="na" gives pandas' missing value instead, for every column of a feature not
        found: the integer columns are then nullable (Int64), the number columns hold NaN.

        Codes: lane_type, lane_turn, road_fc, road_type and traffic_light_type are the map's
        codes; egomap.codes gives their meanings.

        A pose with a NaN or infinite coordinate or heading (or a missing value) is a ValueError
        naming its position, by default; with invalid="mark" its row holds the not-found values
        and the column valid (added at the end) says which rows are valid poses.

        The lookups run without the interpreter lock on `threads` threads (default: the
        processors this process may use; within a Dask worker, the worker's threads). Ctrl-C
        stops a long call within 0.2 s with KeyboardInterrupt. Raises ValueError for arrays of
        other lengths or shapes, or that do not hold numbers.
        """
        if invalid not in _INVALID_CHOICES:
            raise ValueError(f"invalid must be one of {', '.join(map(repr, _INVALID_CHOICES))}, not {invalid!r}")
        if missing not in _MISSING_CHOICES:
            raise ValueError(f"missing must be one of {', '.join(map(repr, _MISSING_CHOICES))}, not {missing!r}")
        xs, ys, hs, index = _poses(x, y, heading)
        count = _thread_count(threads)
        valid = np.isfinite(xs) & np.isfinite(ys) & np.isfinite(hs)
        if invalid == "raise" and not valid.all():
            i = int(np.argmin(valid))
            raise ValueError(f"the pose at position {i} (index {index[i]!r}) is not finite: x={xs[i]}, y={ys[i]}, "
                             f"heading={hs[i]}; invalid=\"mark\" gives such poses not-found values instead")
        if not valid.all():  # looked up off every map, so that nothing is found for them
            frame = self._map.lookup_many(np.where(valid, xs, np.nan), ys, hs, count)
            frame["posX"] = xs
        else:
            frame = self._map.lookup_many(xs, ys, hs, count)
        frame.index = index
        if missing == "na":
            frame = _with_missing_values(frame)
        if invalid == "mark":
            frame["valid"] = valid
        return frame

    def track(self, x, y=None, heading=None, time=None, *, position_noise=None, heading_noise=None,
              lane_change_cost=None, lag=None):
        """Tracks one drive on the lane graph as egomap-track tracks a recording: a DataFrame with
        posX, posY, posH and simTime columns (track(poses), e.g. egomap.read_objstate's rows of
        one player), or x, y, heading and time (seconds, as simTime) as one-dimensional arrays,
        lists or Series of numbers of one length.

        Returns a pandas DataFrame with one row per pose, indexed like the input (the Series' or
        the DataFrame's index; a range for arrays), with the columns of EgoTrack.csv after posH:
        lane_id, link_id, s, t, heading_error, lane_width, lane_change, against_direction and
        the id and distance along the driven path of the next stop line, traffic light,
        intersection and crosswalk (stopline_id, stopline_distance, trafficlight_id,
        trafficlight_distance, intersection_id, intersection_distance, crosswalk_id,
        crosswalk_distance). The values are egomap-track's: lane_id and link_id -1 and NaN in
        s, t, heading_error and lane_width for a pose with no lane within the match distance
        (where EgoTrack.csv leaves them empty); id -1 and distance -1 for nothing ahead within
        300 m. The ids and codes are int64 columns, the rest float64, also without rows.

        The poses are one drive, tracked in the order given (tracking weighs each pose against
        those before and after it): a shuffled frame is tracked shuffled, and its rows come back
        in that order, each with its own index. Sort by time first for the drive as driven.

        The lane graph is the map folder's hd_lane_graph.csv, completed from the lanes' geometry,
        or without it inferred from the geometry, as egomap-track does; it is made on the first
        call and kept, and what making it says comes once as one egomap.MapWarning. The lanes
        and features are the Map's tables as read. position_noise (metres, 0.5), heading_noise
        (degrees, 11.5), lane_change_cost (40) and lag (seconds, 10) are egomap-track's
        options, None for their defaults.

        A pose with a NaN or infinite coordinate, heading or time (or a missing value) is a
        ValueError naming its position. The tracking runs without the interpreter lock, on one
        thread (it is one pass over the drive); Ctrl-C stops a long call within 0.2 s with
        KeyboardInterrupt. Raises ValueError for arrays of other lengths or shapes, that do not
        hold numbers, or an option that is not a positive number.
        """
        xs, ys, hs, ts, index = _track_poses(x, y, heading, time)
        valid = np.isfinite(xs) & np.isfinite(ys) & np.isfinite(hs) & np.isfinite(ts)
        if not valid.all():
            i = int(np.argmin(valid))
            raise ValueError(f"the pose at position {i} (index {index[i]!r}) is not finite: x={xs[i]}, y={ys[i]}, "
                             f"heading={hs[i]}, time={ts[i]}")
        options = {name: None if value is None else float(value) for name, value in (
            ("position_noise", position_noise), ("heading_noise", heading_noise),
            ("lane_change_cost", lane_change_cost), ("lag", lag))}
        frame = self._map._track(xs, ys, hs, ts, options)
        frame.index = index
        return frame


def annotate(map, data_dir, x_offset=0.0, y_offset=0.0, write=True, threads=None):  # pylint: disable=redefined-builtin
    """Annotates one recording as the egomap command does: egomap MAP DATA_DIR X_OFFSET Y_OFFSET.

    map is an egomap.Map, or a map folder to read (pass a Map to read the map once for many
    recordings). Returns (ego, lanes): pandas DataFrames equal, value for value, to EgoMap.csv
    and LaneMap.csv read back with pandas.read_csv (with their integer and number dtypes even
    without rows). With write=True (the default) both files are written into data_dir as the
    command writes them; with write=False the folder is left untouched. The frame lines the
    command prints are not printed; the lane export's warnings come as one egomap.MapWarning.

    The run is the command's parallel run on `threads` threads (default: the processors this
    process may use; within a Dask worker, the worker's threads; 1: the sequential run), with
    the same bytes on any number. It takes the Map's tables, and reads a table again where its
    file changed since, as the command would.
    Ctrl-C stops it within 0.2 s with KeyboardInterrupt; with write=True the two files, then
    written in part, are removed.

    Raises FileNotFoundError when a folder or ObjState.csv is not there, egomap.Error with the
    command's message for a recording it cannot read or an output it cannot write, and
    ValueError for a path with a NUL byte.
    """
    loaded = map if isinstance(map, Map) else Map(map)
    return _egomap.annotate(loaded._map, _path_text(data_dir, "data_dir"), x_offset, y_offset, write,
                            _thread_count(threads))


def read_objstate(path):
    """Reads ObjState.csv (path is the file, or the data folder holding it) with the reader of the
    egomap command: same columns (simTime, simFrame, playerId, posX, posY, posH, speedX, speedY,
    speedH; others ignored), same numbers and same errors. Returns a pandas DataFrame.

    Raises FileNotFoundError when the file is not there, egomap.Error with the reader's message
    for a file it cannot read and ValueError for a path with a NUL byte.
    """
    return _egomap.read_objstate(_path_text(path, "path"))
