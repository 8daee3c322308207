"""egomap: a recorded drive annotated with a high-definition road map, from Python."""
import os
from typing import Any, Dict, List, Literal, Optional, Sequence, SupportsIndex, Tuple, Union

import numpy.typing as npt
import pandas as pd

_Path = Union[str, os.PathLike[str]]
_Points = List[Tuple[float, float]]
_Numbers = Union[npt.ArrayLike, Sequence[float]]

__version__: str

codes: Dict[str, Dict[int, str]]

class Error(Exception):
    """Bad input, with the message the egomap command prints."""

class MapWarning(UserWarning):
    """What the map gives cause to report: the lines the egomap command prints for it."""

class Link:
    """A road link: one row of hd_link.csv."""
    link_id: int
    link_fc: int
    link_type: int
    link_speed_max: int
    link_speed_min: int
    link_direction: int
    link_lanenum: int
    link_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Lane:
    """A lane: one row of hd_lane.csv (lane_width is the full width)."""
    lane_id: int
    lane_length: float
    lane_type: int
    lane_width: float
    lane_turn: int
    lane_ref_link: int
    lane_speed_max: int
    lane_speed_min: int
    lane_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Intersection:
    """An intersection area: one row of hd_intersections.csv."""
    inter_id: int
    inter_ref_link: List[int]
    inter_type: int
    inter_in_shape: int
    inter_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Crosswalk:
    """A crosswalk area: one row of hd_crosswalks.csv."""
    cross_id: int
    cross_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class StopLine:
    """A stop line: one row of hd_stopline.csv."""
    stopline_id: int
    stopline_ref_link: int
    stopline_ref_lane: List[int]
    stopline_color: int
    stopline_type: int
    stopline_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class TrafficLight:
    """A traffic light: one row of hd_trafficlight.csv."""
    trafficlight_id: int
    trafficlight_ref_link: int
    trafficlight_ref_lane: List[int]
    trafficlight_type: int
    trafficlight_head: List[int]
    trafficlight_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Sign:
    """A traffic sign: one row of hd_sign.csv."""
    sign_id: int
    sign_type: int
    sign_type1: int
    sign_ref_link: int
    sign_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Arrow:
    """A lane arrow: one row of hd_arrow.csv."""
    arrow_id: int
    arrow_ref_lane: int
    arrow_direction: List[int]
    arrow_coords: _Points
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Lookup:
    """What the map holds around one pose; None where a run writes not-found values or a placeholder."""
    link: Optional[Link]
    lane: Optional[Lane]
    intersection: Optional[Intersection]
    crosswalk: Optional[Crosswalk]
    stopline: Optional[StopLine]
    trafficlights: List[TrafficLight]
    sign: Optional[Sign]

class Map:
    """A map folder, read once; raises FileNotFoundError when it is not there."""
    def __init__(self, map_dir: _Path) -> None: ...
    @property
    def map_dir(self) -> str: ...
    @property
    def messages(self) -> List[str]:
        """The lines a run prints for this map on an ego frame, in order."""
    @property
    def arrow_messages(self) -> List[str]: ...
    @property
    def tables(self) -> Dict[str, pd.DataFrame]:
        """link, lane, intersection, crosswalk, stopline, trafficlight, sign, arrow."""
    def lookup(self, x: float, y: float, heading: float) -> Lookup: ...
    def lookup_many(self, x: Union[_Numbers, pd.DataFrame], y: Optional[_Numbers] = None,
                    heading: Optional[_Numbers] = None, threads: Optional[SupportsIndex] = None, *,
                    invalid: Literal["raise", "mark"] = "raise",
                    missing: Literal["run", "na"] = "run") -> pd.DataFrame:
        """One row of EgoMap.csv values per pose (nearest light, trafficlight_count), in input order."""

def annotate(map: Union[Map, _Path], data_dir: _Path, x_offset: float = 0.0, y_offset: float = 0.0,
             write: bool = True) -> Tuple[pd.DataFrame, pd.DataFrame]:
    """A whole run: (EgoMap.csv, LaneMap.csv) as pandas reads them; write=False leaves data_dir untouched."""

def read_objstate(path: _Path) -> pd.DataFrame:
    """ObjState.csv (the file or its folder) read as the egomap command reads it."""
