#!/usr/bin/env python3
"""Annotates many recordings with one map on a Dask cluster; each worker reads the map once.

    python3 dask_annotate.py [--workers N] [--scheduler ADDRESS] MAP_DIR RECORDING_DIR...

Without --scheduler it starts a local cluster of N worker processes (default 2). Every
recording gets EgoMap.csv and LaneMap.csv written beside its ObjState.csv, as the egomap
command writes them; one summary line per recording is printed."""
import argparse

from dask.distributed import Client, LocalCluster, get_worker

import egomap


def worker_map(map_dir):
    """The worker's Map of map_dir, and whether this call read it: the first task on each
    worker reads the map, the others find it kept on the worker."""
    worker = get_worker()
    if not hasattr(worker, "egomap_maps"):
        worker.egomap_maps = {}
    read = map_dir not in worker.egomap_maps
    if read:
        worker.egomap_maps[map_dir] = egomap.Map(map_dir)
    return worker.egomap_maps[map_dir], read


def annotate_recording(map_dir, data_dir, x_offset=0.0, y_offset=0.0):
    """One task: annotate one recording, return a small summary (the tables stay on disk)."""
    loaded, read = worker_map(map_dir)
    ego, lanes = egomap.annotate(loaded, data_dir, x_offset, y_offset)
    return {"recording": data_dir, "ego_rows": len(ego), "lanes_entered": lanes.lane_id.nunique(),
            "worker": get_worker().address, "read_map": read}


def annotate_all(client, map_dir, data_dirs, x_offset=0.0, y_offset=0.0):
    """Annotates every recording on the client's cluster; summaries in the order given."""
    futures = client.map(annotate_recording, [map_dir] * len(data_dirs), data_dirs,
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
                  f"{summary['lanes_entered']} lanes entered on {summary['worker']}"
                  f"{', which read the map' if summary['read_map'] else ''}")


if __name__ == "__main__":
    main()
