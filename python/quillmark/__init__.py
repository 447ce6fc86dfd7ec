"""Quillmark: trace raster images into vector outlines and write them as PDF, AI, SVG or DXF.

``trace(array, **options)`` traces a NumPy image, ``trace_file(path, **options)`` an image file;
both return a :class:`Result`. The options are the long options of ``quillmark convert`` with ``-``
written ``_`` (``mode='color', colors=8, keep_transparency=True``) and mean what they mean there;
bad ones raise :class:`OptionError` with the command line's text. ``batch(...)`` converts many files
on a Dask cluster.
"""

from __future__ import annotations

import os
from typing import Any, List, NamedTuple, Optional, Tuple, Union

from ._quillmark import (  # noqa: F401  (the exceptions are part of the package's interface)
    Cancelled,
    Error,
    InputError,
    OptionError,
    TraceError,
    WriteError,
)
from . import _quillmark as _native

__all__ = [
    "trace", "trace_file", "batch", "Result", "Layer", "Path", "Segment", "Counts", "Cancel",
    "Error", "OptionError", "InputError", "TraceError", "WriteError", "Cancelled", "FORMATS", "__version__",
]

__version__: str = _native.version()
#: The output formats, by the names of ``quillmark convert --format``.
FORMATS: Tuple[str, ...] = tuple(_native.formats())

Point = Tuple[float, float]


class Segment(NamedTuple):
    """One segment of a path: ``kind`` is ``'start'`` (the path starts at ``points[0]``), ``'corner'``
    (a line to the corner ``points[0]``, then one to ``points[1]``) or ``'curve'`` (a cubic Bézier
    with control points ``points[0]``, ``points[1]`` ending at ``points[2]``). Coordinates are pixels
    from the picture's top left corner, y down."""

    kind: str
    points: Tuple[Point, ...]


class Path(NamedTuple):
    """A path: a closed outline of a filled layer, or a stroke of a stroked one (maybe open)."""

    closed: bool
    segments: List[Segment]


class Layer(NamedTuple):
    """A layer, painted over the ones before it: its colour as (red, green, blue, alpha), whether its
    paths are strokes ``line_width`` wide rather than outlines to fill, and its paths."""

    colour: Tuple[int, int, int, int]
    stroked: bool
    line_width: float
    paths: List[Path]


class Counts(NamedTuple):
    """What ``quillmark convert`` prints: layers, outlines, strokes and segments."""

    layers: int
    outlines: int
    strokes: int
    segments: int


class Cancel:
    """A cancel flag: pass it as ``cancel=`` to :func:`trace` or :func:`trace_file`; :meth:`set`
    from any thread makes those traces raise :class:`Cancelled` soon."""

    def __init__(self) -> None:
        self._flag = _native.Cancel()

    def set(self) -> None:
        """Raises the flag; it stays raised."""
        self._flag.raise_()

    def is_set(self) -> bool:
        """True once :meth:`set` was called."""
        return self._flag.raised


def _settings(options: dict) -> "_native.Settings":
    """The library's settings for keyword options, in the order given."""
    settings = _native.Settings()
    for key, value in options.items():
        name = key.replace("_", "-")
        if value is True or value is None:
            settings.set(name, None)
        elif value is False:
            _switch_off(settings, name)
        elif isinstance(value, (list, tuple)):
            settings.set(name, ",".join(str(item) for item in value))
        elif isinstance(value, os.PathLike):
            settings.set(name, os.fspath(value))
        else:
            settings.set(name, str(value))
    return settings


def _switch_off(settings: "_native.Settings", name: str) -> None:
    """``name=False``: the switch's ``no-`` form where the command line has one (``stack=False``);
    otherwise the switch is left off, after checking that it is one."""
    try:
        settings.set("no-" + name, None)
    except OptionError:
        _native.Settings().set(name, None)


class Result:
    """A traced picture: its size, :attr:`layers`, :attr:`counts`, and its drawing in every format."""

    def __init__(self, native: "_native.Result", settings: "_native.Settings") -> None:
        self._native = native
        self._settings = settings
        self._layers: Optional[List[Layer]] = None

    @property
    def width(self) -> int:
        """The picture's width in pixels, which is the drawing's."""
        return self._native.width

    @property
    def height(self) -> int:
        """The picture's height in pixels."""
        return self._native.height

    @property
    def counts(self) -> Counts:
        """The layers, outlines, strokes and segments, as ``quillmark convert`` counts them."""
        return Counts(*self._native.counts())

    @property
    def layers(self) -> List[Layer]:
        """The layers as :class:`Layer` records of :class:`Path` records of :class:`Segment` records."""
        if self._layers is None:
            self._layers = [
                Layer((r, g, b, a), stroked, width, [Path(closed, [Segment(k, p) for k, p in segs])
                                                     for closed, segs in paths])
                for r, g, b, a, stroked, width, paths in self._native.layers()
            ]
        return self._layers

    def to_bytes(self, format: str) -> bytes:
        """The drawing in the named format (one of :data:`FORMATS`), the bytes :meth:`save` stores."""
        return self._native.write_memory(self._settings, format)

    def svg(self) -> bytes:
        """The drawing as SVG bytes."""
        return self.to_bytes("svg")

    def pdf(self) -> bytes:
        """The drawing as a one-page PDF."""
        return self.to_bytes("pdf")

    def dxf(self) -> bytes:
        """The drawing as DXF text."""
        return self.to_bytes("dxf")

    def ai(self) -> bytes:
        """The drawing as an AI file (the PDF's bytes)."""
        return self.to_bytes("ai")

    def save(self, path: Union[str, os.PathLike]) -> None:
        """Stores the drawing at path in the format of its extension, as ``quillmark convert -o``
        does: the file is replaced whole or left as it was."""
        self._native.write_file(self._settings, os.fsencode(path))

    def __repr__(self) -> str:
        c = self.counts
        return f"<quillmark.Result {self.width} x {self.height}: {c.layers} layers, {c.segments} segments>"


def trace(array: Any, *, cancel: Optional[Cancel] = None, **options: Any) -> Result:
    """Traces a NumPy image: H x W (grey), H x W x 3 (RGB) or H x W x 4 (straight, not premultiplied,
    RGBA), of uint8; any view, also a non-contiguous one. The GIL is released while it traces, so a
    thread pool traces several images at once. Raises TypeError for another dtype, OptionError for a
    bad shape, size or option, TraceError when the trace fails and Cancelled when cancel is set."""
    settings = _settings(options)
    flag = cancel._flag if cancel is not None else None
    return Result(_native.trace_pixels(settings, array, flag), settings)


def trace_file(path: Union[str, os.PathLike], *, cancel: Optional[Cancel] = None, **options: Any) -> Result:
    """Decodes the image file at path as ``quillmark convert`` does and traces it (the same bytes).
    Raises InputError for a file that cannot be read, and otherwise as :func:`trace`."""
    settings = _settings(options)
    flag = cancel._flag if cancel is not None else None
    # The file system's own bytes, so that names that are not UTF-8 reach the file.
    return Result(_native.trace_file(settings, os.fsencode(path), flag), settings)


_OPTIONS_DOC = "\n\nOptions (from ``quillmark convert --help``; write ``-`` as ``_``):\n\n" + _native.help_text()
trace.__doc__ += _OPTIONS_DOC
trace_file.__doc__ += _OPTIONS_DOC

from .batch import batch  # noqa: E402  (needs the names above)
