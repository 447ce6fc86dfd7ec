"""Converting many image files on a Dask cluster, one task per file, resumable."""

from __future__ import annotations

import hashlib
import json
import os
import tempfile
import time
from dataclasses import dataclass, field
from typing import Any, Dict, Iterable, List, Optional, Tuple, Union

PathLike = Union[str, os.PathLike]

#: The record of finished files that a run keeps in its output folder, so a later run skips them.
RECORD_NAME = ".quillmark-batch.json"
#: Seconds between two stores of the record during a run: a run stopped in between converts the
#: files of the last interval again, and a large batch does not rewrite the record for every file.
RECORD_INTERVAL = 1.0


@dataclass
class BatchReport:
    """What a batch did with each input: converted (input -> output), skipped because an earlier run
    converted it with the same settings, or failed (input -> the reason, in the command line's words)."""

    converted: Dict[str, str] = field(default_factory=dict)
    skipped: Dict[str, str] = field(default_factory=dict)
    failed: Dict[str, str] = field(default_factory=dict)
    seconds: float = 0.0

    @property
    def ok(self) -> bool:
        """True when no file failed."""
        return not self.failed


def _inputs(inputs: Union[PathLike, Iterable[PathLike]]) -> List[str]:
    """A folder's files (not its subfolders or hidden files), sorted, or the given paths in order."""
    if isinstance(inputs, (str, os.PathLike)) and os.path.isdir(inputs):
        folder = os.fspath(inputs)
        names = sorted(n for n in os.listdir(folder) if not n.startswith("."))
        return [os.path.join(folder, n) for n in names if os.path.isfile(os.path.join(folder, n))]
    if isinstance(inputs, (str, os.PathLike)):
        return [os.fspath(inputs)]
    return [os.fspath(p) for p in inputs]


def _output_for(input_path: str, output_dir: str, format: str) -> str:
    """OUTPUT_DIR/<input file name without extension>.<format>, as ``quillmark convert -d`` names it."""
    stem = os.path.splitext(os.path.basename(input_path))[0]
    return os.path.join(output_dir, stem + "." + format)


def _settings_key(format: str, options: Dict[str, Any]) -> str:
    from . import __version__

    text = json.dumps([__version__, format, [[k, repr(v)] for k, v in options.items()]])
    return hashlib.sha256(text.encode()).hexdigest()


def _input_identity(path: str) -> Optional[List[int]]:
    try:
        st = os.stat(path)
    except OSError:
        return None
    return [st.st_size, st.st_mtime_ns]


def _read_record(output_dir: str) -> Dict[str, Any]:
    try:
        with open(os.path.join(output_dir, RECORD_NAME), encoding="utf-8") as f:
            record = json.load(f)
        return record if isinstance(record, dict) else {}
    except (OSError, ValueError):
        return {}


def _write_record(output_dir: str, record: Dict[str, Any]) -> None:
    """Replaces the record whole, so that a stopped run leaves the old one or the new one."""
    fd, scratch = tempfile.mkstemp(prefix=".quillmark-batch-", dir=output_dir)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.replace(scratch, os.path.join(output_dir, RECORD_NAME))
    except BaseException:
        if os.path.exists(scratch):
            os.unlink(scratch)
        raise


def convert_one(input_path: str, output_path: str, format: str, options: Dict[str, Any]) -> Tuple[bool, str]:
    """One task: traces the file and stores the drawing atomically. Returns (True, "") or (False,
    the reason); never raises for a bad file. Runs on a worker."""
    from . import Error, trace_file

    try:
        trace_file(input_path, **options).save(output_path)
        return True, ""
    except Error as error:
        return False, str(error)


def _done_before(record: Dict[str, Any], key: str, input_path: str, output_path: str) -> bool:
    entry = record.get(os.path.abspath(output_path))
    return (isinstance(entry, dict) and entry.get("settings") == key
            and entry.get("input") == [os.path.abspath(input_path)] + (_input_identity(input_path) or [])
            and os.path.exists(output_path))


def _client_for(client: Any):
    """(the client, whether this call made it): a distributed.Client, a scheduler's address, or None
    for a LocalCluster of this machine for the length of the call."""
    from distributed import Client, LocalCluster

    if client is None:
        return Client(LocalCluster(threads_per_worker=1, processes=True, host="127.0.0.1",
                                   dashboard_address=None)), True
    if isinstance(client, str):
        return Client(client), True
    return client, False


def batch(inputs: Union[PathLike, Iterable[PathLike]], output_dir: PathLike, client: Any = None,
          format: str = "svg", **options: Any) -> BatchReport:
    """Converts a list of image files, or every file of a folder, into OUTPUT_DIR/<name>.<format> on a
    Dask cluster, one task per file. ``client`` is a ``distributed.Client``, a scheduler's address
    (``'tcp://host:8786'``) or None for a LocalCluster on this machine. Files are stored atomically as
    ``quillmark convert`` stores them; a file that fails is reported and the others go on. A run that
    finds a file converted by an earlier run with the same settings, format and input skips it.
    Options as for :func:`quillmark.trace_file`; a bad one raises OptionError before any task starts."""
    from distributed import as_completed

    import numpy

    from . import trace

    # A bad option or format is refused here, with the library's text, before any task starts.
    trace(numpy.zeros((1, 1), numpy.uint8), **options).to_bytes(format)
    output_dir = os.fspath(output_dir)
    os.makedirs(output_dir, exist_ok=True)
    files = _inputs(inputs)
    key = _settings_key(format, options)
    record = _read_record(output_dir)
    report = BatchReport()
    started = time.monotonic()
    work = []
    claimed = {os.path.abspath(p) for p in files}
    for path in files:
        out = _output_for(path, output_dir, format)
        # As on the command line, two inputs of one name, or an output over an input, are refused.
        if os.path.abspath(out) in claimed:
            report.failed[path] = f"'{out}' would be written twice or replace an input"
            continue
        claimed.add(os.path.abspath(out))
        if _done_before(record, key, path, out):
            report.skipped[path] = out
        else:
            work.append((path, out))
    if work:
        dask_client, owned = _client_for(client)
        stored = time.monotonic()
        try:
            futures = {}
            for path, out in work:
                future = dask_client.submit(convert_one, path, out, format, options, pure=False,
                                            key=f"quillmark-{hashlib.sha1((key + out).encode()).hexdigest()}")
                futures[future] = (path, out)
            for future in as_completed(futures):
                path, out = futures[future]
                try:
                    converted, reason = future.result()
                except Exception as error:  # the task itself was lost (a worker died)
                    converted, reason = False, f"the task failed: {error}"
                if converted:
                    report.converted[path] = out
                    record[os.path.abspath(out)] = {
                        "settings": key,
                        "input": [os.path.abspath(path)] + (_input_identity(path) or []),
                    }
                    if time.monotonic() - stored >= RECORD_INTERVAL:
                        _write_record(output_dir, record)
                        stored = time.monotonic()
                else:
                    report.failed[path] = reason
        finally:
            _write_record(output_dir, record)
            if owned:
                cluster = getattr(dask_client, "cluster", None)
                dask_client.close()
                if cluster is not None:
                    cluster.close()
    report.seconds = time.monotonic() - started
    return report
