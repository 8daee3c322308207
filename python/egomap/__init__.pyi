"""egomap: a recorded drive annotated with a high-definition road map, from Python."""
import os
from typing import Any, Dict, List, Literal, NoReturn, Optional, Sequence, SupportsIndex, Tuple, Union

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
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def link_id(self) -> int: ...
    @property
    def link_fc(self) -> int: ...
    @property
    def link_type(self) -> int: ...
    @property
    def link_speed_max(self) -> int: ...
    @property
    def link_speed_min(self) -> int: ...
    @property
    def link_direction(self) -> int: ...
    @property
    def link_lanenum(self) -> int: ...
    @property
    def link_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Lane:
    """A lane: one row of hd_lane.csv (lane_width is the full width)."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def lane_id(self) -> int: ...
    @property
    def lane_length(self) -> float: ...
    @property
    def lane_type(self) -> int: ...
    @property
    def lane_width(self) -> float: ...
    @property
    def lane_turn(self) -> int: ...
    @property
    def lane_ref_link(self) -> int: ...
    @property
    def lane_speed_max(self) -> int: ...
    @property
    def lane_speed_min(self) -> int: ...
    @property
    def lane_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Intersection:
    """An intersection area: one row of hd_intersections.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def inter_id(self) -> int: ...
    @property
    def inter_ref_link(self) -> List[int]: ...
    @property
    def inter_type(self) -> int: ...
    @property
    def inter_in_shape(self) -> int: ...
    @property
    def inter_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Crosswalk:
    """A crosswalk area: one row of hd_crosswalks.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def cross_id(self) -> int: ...
    @property
    def cross_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class StopLine:
    """A stop line: one row of hd_stopline.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def stopline_id(self) -> int: ...
    @property
    def stopline_ref_link(self) -> int: ...
    @property
    def stopline_ref_lane(self) -> List[int]: ...
    @property
    def stopline_color(self) -> int: ...
    @property
    def stopline_type(self) -> int: ...
    @property
    def stopline_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class TrafficLight:
    """A traffic light: one row of hd_trafficlight.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def trafficlight_id(self) -> int: ...
    @property
    def trafficlight_ref_link(self) -> int: ...
    @property
    def trafficlight_ref_lane(self) -> List[int]: ...
    @property
    def trafficlight_type(self) -> int: ...
    @property
    def trafficlight_head(self) -> List[int]: ...
    @property
    def trafficlight_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Sign:
    """A traffic sign: one row of hd_sign.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def sign_id(self) -> int: ...
    @property
    def sign_type(self) -> int: ...
    @property
    def sign_type1(self) -> int: ...
    @property
    def sign_ref_link(self) -> int: ...
    @property
    def sign_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Arrow:
    """A lane arrow: one row of hd_arrow.csv."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def arrow_id(self) -> int: ...
    @property
    def arrow_ref_lane(self) -> int: ...
    @property
    def arrow_direction(self) -> List[int]: ...
    @property
    def arrow_coords(self) -> _Points: ...
    _fields: Tuple[str, ...]
    def _asdict(self) -> Dict[str, Any]: ...

class Lookup:
    """What the map holds around one pose; None where a run writes not-found values or a placeholder."""
    def __init__(self, *args: NoReturn, **kwargs: NoReturn) -> None:
        """Not constructed: the module makes them."""
    @property
    def link(self) -> Optional[Link]: ...
    @property
    def lane(self) -> Optional[Lane]: ...
    @property
    def intersection(self) -> Optional[Intersection]: ...
    @property
    def crosswalk(self) -> Optional[Crosswalk]: ...
    @property
    def stopline(self) -> Optional[StopLine]: ...
    @property
    def trafficlights(self) -> List[TrafficLight]: ...
    @property
    def sign(self) -> Optional[Sign]: ...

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
        """One row of EgoMap.csv values per pose (nearest light, trafficlight_count), indexed like the input."""
    def track(self, x: Union[_Numbers, pd.DataFrame], y: Optional[_Numbers] = None,
              heading: Optional[_Numbers] = None, time: Optional[_Numbers] = None, *,
              position_noise: Optional[float] = None, heading_noise: Optional[float] = None,
              lane_change_cost: Optional[float] = None, lag: Optional[float] = None) -> pd.DataFrame:
        """One drive tracked in the order given: EgoTrack.csv's columns after posH, indexed like the input."""

def annotate(map: Union[Map, _Path], data_dir: _Path, x_offset: float = 0.0, y_offset: float = 0.0,
             write: bool = True, threads: Optional[SupportsIndex] = None) -> Tuple[pd.DataFrame, pd.DataFrame]:
    """A whole run: (EgoMap.csv, LaneMap.csv) as pandas reads them; write=False leaves data_dir untouched."""

def read_objstate(path: _Path) -> pd.DataFrame:
    """ObjState.csv (the file or its folder) read as the egomap command reads it."""
