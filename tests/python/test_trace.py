"""The Python package: arrays of each layout, files, options, errors, results, threads."""

import concurrent.futures
import os
import shutil
import tempfile
import unittest

import numpy as np

import quillmark

FIXTURES = os.environ["QM_FIXTURES_DIR"]
LOGO = os.path.join(FIXTURES, "logo-emblem.png")


def square_rgba(height=12, width=16):
    """A black square on white, with a translucent strip on the right."""
    picture = np.full((height, width, 4), 255, np.uint8)
    picture[3:9, 3:9, :3] = 0
    picture[:, width - 3:, 3] = 90
    return picture


class ArrayLayouts(unittest.TestCase):
    """Every layout of the same pixels traces to the same bytes."""

    def test_each_layout_traces_as_contiguous_rgba(self):
        rgba = square_rgba()
        opaque = rgba.copy()
        opaque[..., 3] = 255
        wide = np.zeros((12, 40, 4), np.uint8)
        wide[:, 5:21] = rgba
        doubled = np.repeat(rgba, 2, axis=1)
        cases = {
            "grey": (opaque[..., 0].copy(), opaque),
            "rgb": (opaque[..., :3].copy(), opaque),
            "rgb view of rgba (non-contiguous)": (opaque[..., :3], opaque),
            "slice of a wider array": (wide[:, 5:21], rgba),
            "every second column (non-contiguous)": (doubled[:, ::2], rgba),
            "rows upside down (negative strides)": (rgba[::-1], rgba[::-1]),
            "fortran order": (np.asfortranarray(rgba), rgba),
        }
        for name, (array, same) in cases.items():
            with self.subTest(name):
                expected = quillmark.trace(np.ascontiguousarray(same), mode="color", colors=3).svg()
                self.assertEqual(quillmark.trace(array, mode="color", colors=3).svg(), expected)

    def test_straight_alpha_traces_as_the_same_png_file(self):
        from PIL import Image

        rgba = square_rgba()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "square.png")
            Image.fromarray(rgba, "RGBA").save(path)
            from_file = quillmark.trace_file(path, mode="color", keep_transparency=True).svg()
        self.assertEqual(quillmark.trace(rgba, mode="color", keep_transparency=True).svg(), from_file)


class BadArrays(unittest.TestCase):
    def test_bad_arrays_raise_clear_exceptions(self):
        huge = np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape=(70000, 70000), strides=(0, 0))
        cases = {
            "float": (np.zeros((4, 4), np.float32), TypeError, "uint8, not float32"),
            "int16": (np.zeros((4, 4, 3), np.int16), TypeError, "uint8, not int16"),
            "one dimension": (np.zeros(16, np.uint8), ValueError, "H x W (grey)"),
            "two channels": (np.zeros((4, 4, 2), np.uint8), ValueError, "H x W (grey)"),
            "empty": (np.zeros((0, 5, 4), np.uint8), ValueError, "empty"),
            "past the size limit": (huge, quillmark.OptionError,
                                    "a picture of 70000 x 70000 pixels is past the size limit"),
        }
        for name, (array, error, text) in cases.items():
            with self.subTest(name):
                with self.assertRaises(error) as raised:
                    quillmark.trace(array)
                self.assertIn(text, str(raised.exception))

    def test_a_list_is_not_an_array_of_uint8(self):
        with self.assertRaises(TypeError):
            quillmark.trace([[0, 255], [255, 0]])


class Options(unittest.TestCase):
    def test_bad_options_raise_the_command_lines_text(self):
        cases = {
            "range": ({"colors": 0}, "--colors takes a whole number from 1 to 256, not '0'"),
            "unknown": ({"colours": 4}, "unknown option '--colours=4'"),
            "mode": ({"mode": "sketch"}, "--mode takes edge, color, gray, bw, centerline or pixel, not 'sketch'"),
            "run option": ({"output": "a.svg"}, "--output is an option of the command line, not a setting"),
            "value missing": ({"colors": True}, "--colors needs a value"),
            "switch turned off without a value": ({"colors": False}, "--colors needs a value"),
        }
        for name, (options, text) in cases.items():
            with self.subTest(name):
                with self.assertRaises(quillmark.OptionError) as raised:
                    quillmark.trace(square_rgba(), **options)
                self.assertEqual(str(raised.exception), text)
                self.assertIsInstance(raised.exception, ValueError)

    def test_python_values_become_the_command_lines(self):
        picture = square_rgba()
        cases = {
            "underscores": ({"keep_transparency": True}, {"keep_transparency": None}),
            "numbers": ({"tolerance": 0.5, "speckle": 0}, {"tolerance": "0.5", "speckle": "0"}),
            "a colour list": ({"mode": "color", "palette": ["#000000", "#ffffff"]},
                              {"mode": "color", "palette": "#000000,#ffffff"}),
            "a switch off": ({"mode": "color", "stack": False}, {"mode": "color", "no_stack": True}),
            "a switch left off": ({"keep_transparency": False}, {}),
        }
        for name, (given, same) in cases.items():
            with self.subTest(name):
                self.assertEqual(quillmark.trace(picture, **given).svg(), quillmark.trace(picture, **same).svg())

    def test_help_reads_like_the_command_lines(self):
        self.assertIn("--keep-transparency", quillmark.trace.__doc__)
        self.assertIn("--preset NAME", quillmark.trace_file.__doc__)


class Files(unittest.TestCase):
    def test_bad_files_raise_input_errors_naming_them(self):
        with tempfile.TemporaryDirectory() as folder:
            text = os.path.join(folder, "notes.png")
            with open(text, "w") as f:
                f.write("not a picture\n")
            cases = {
                "missing": (os.path.join(folder, "missing.png"), "cannot be read (No such file or directory)"),
                "folder": (folder, "cannot be read (Is a directory)"),
                "text": (text, "not an image this program can read"),
            }
            for name, (path, reason) in cases.items():
                with self.subTest(name):
                    with self.assertRaises(quillmark.InputError) as raised:
                        quillmark.trace_file(path)
                    self.assertEqual(str(raised.exception), f"{path}: {reason}")
                    self.assertIsInstance(raised.exception, OSError)

    def test_a_name_that_is_not_utf8_is_read_and_written(self):
        with tempfile.TemporaryDirectory() as folder:
            name = os.path.join(folder, os.fsdecode(b"logo-\xe9"))
            shutil.copy(LOGO, name + ".png")
            result = quillmark.trace_file(name + ".png")
            result.save(name + ".svg")
            with open(name + ".svg", "rb") as f:
                self.assertEqual(f.read(), result.svg())

    def test_save_writes_the_bytes_of_each_format(self):
        result = quillmark.trace_file(LOGO, mode="color", precision=1)
        with tempfile.TemporaryDirectory() as folder:
            for name in quillmark.FORMATS:
                with self.subTest(name):
                    path = os.path.join(folder, "logo." + name)
                    result.save(path)
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), result.to_bytes(name))
            self.assertTrue(result.svg().startswith(b"<?xml"))
            self.assertTrue(result.pdf().startswith(b"%PDF"))
            self.assertIn(b"SECTION", result.dxf())
            with self.assertRaises(quillmark.WriteError):
                result.save(os.path.join(folder, "missing", "logo.svg"))
            with self.assertRaises(quillmark.OptionError):
                result.save(os.path.join(folder, "logo.png"))
            with self.assertRaises(quillmark.OptionError):
                result.to_bytes("png")


class Results(unittest.TestCase):
    def test_layers_and_counts_describe_the_drawing(self):
        result = quillmark.trace(square_rgba(), mode="bw")
        self.assertEqual((result.width, result.height), (16, 12))
        self.assertEqual(len(result.layers), 1)
        layer = result.layers[0]
        self.assertEqual(layer.colour[:3], (0, 0, 0))
        self.assertFalse(layer.stroked)
        self.assertEqual(len(layer.paths), 1)
        segments = layer.paths[0].segments
        self.assertTrue(layer.paths[0].closed)
        self.assertEqual(segments[0].kind, "start")
        self.assertTrue(all(s.kind in ("corner", "curve") for s in segments[1:]))
        self.assertEqual(result.counts, quillmark.Counts(1, 1, 0, len(segments) - 1))
        for segment in segments:
            self.assertEqual(len(segment.points), {"start": 1, "corner": 2, "curve": 3}[segment.kind])

    def test_centreline_layers_are_stroked(self):
        picture = np.full((30, 40), 255, np.uint8)
        picture[14:17, 4:36] = 0
        result = quillmark.trace(picture, mode="centerline")
        self.assertTrue(result.layers[0].stroked)
        self.assertGreater(result.counts.strokes, 0)


class Threads(unittest.TestCase):
    def test_four_threads_give_the_bytes_of_one(self):
        expected = quillmark.trace_file(LOGO, mode="color", colors=6).svg()
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            written = list(pool.map(lambda _: quillmark.trace_file(LOGO, mode="color", colors=6).svg(), range(8)))
        self.assertEqual(written, [expected] * 8)

    def test_a_set_cancel_stops_the_trace(self):
        cancel = quillmark.Cancel()
        cancel.set()
        self.assertTrue(cancel.is_set())
        with self.assertRaises(quillmark.Cancelled):
            quillmark.trace_file(LOGO, cancel=cancel)


if __name__ == "__main__":
    unittest.main()
