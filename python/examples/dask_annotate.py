#!/usr/bin/env python3
"""Annotates many recordings with one map on a Dask cluster; each worker reads the map once.

    python3 dask_annotate.py [--workers N] [--scheduler ADDRESS] MAP_DIR RECORDING_DIR...

Without --scheduler it starts a local cluster of N worker processes (default 2). Every
recording gets EgoMap.csv and LaneMap.csv written beside its ObjState.csv, as the egomap
command writes them; one summary line per recording is printed."""
import argparse

from dask.distributed import Client, LocalCluster, get_worker

import egomap


def annotate_recording(city, data_dir, x_offset=0.0, y_offset=0.0):
    """One task: annotate one recording, return a small summary (the tables stay on disk). city
    is the Map, which travels as its folder: each worker reads it for its first task."""
    ego, lanes = egomap.annotate(city, data_dir, x_offset, y_offset)
    return {"recording": data_dir, "ego_rows": len(ego), "lanes_entered": lanes.lane_id.nunique(),
            "worker": get_worker().address}


def annotate_all(client, map_dir, data_dirs, x_offset=0.0, y_offset=0.0):
    """Annotates every recording on the client's cluster; summaries in the order given."""
    city = client.scatter(egomap.Map(map_dir), broadcast=True)
    futures = client.map(annotate_recording, [city] * len(data_dirs), data_dirs,
                         x_offset=x_offset, y_offset=y_offset, pure=False)
    return client.gather(futures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the local cluster")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler instead of a local cluster")
    parser.add_argument("map_dir")
    parser.add_argument("data_dirs", nargs="+")
    args = parser.parse_args()
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                     dashboard_address=None))
    with client:
        for summary in annotate_all(client, args.map_dir, args.data_dirs):
            print(f"{summary['recording']}: {summary['ego_rows']} EgoMap rows, "
                  f"{summary['lanes_entered']} lanes entered on {summary['worker']}")


if __name__ == "__main__":
    main()
