"""Batches on a Dask LocalCluster of two worker processes on the loopback: the bytes of
``quillmark convert``, bad files reported, and a second run that skips what is done."""

import os
import shutil
import subprocess
import tempfile
import unittest

import quillmark

IMAGES = os.environ.get("QM_BENCH_IMAGES_DIR", "")
CONVERT = os.environ["QM_CONVERT"]
# The smaller sample images keep the test within seconds.
SAMPLES = ["clipart-watermelon.png", "logo-swirl-emblem.png", "lineart-page-scan.png"]


@unittest.skipUnless(all(os.path.exists(os.path.join(IMAGES, n)) for n in SAMPLES), "no sample images")
class LocalClusterBatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from distributed import Client, LocalCluster

        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                   dashboard_address=None, worker_dashboard_address=None)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.inputs = os.path.join(self.work, "in")
        os.mkdir(self.inputs)
        for name in SAMPLES:
            shutil.copy(os.path.join(IMAGES, name), self.inputs)
        with open(os.path.join(self.inputs, "notes.png"), "w") as f:
            f.write("not a picture\n")
        with open(os.path.join(IMAGES, SAMPLES[1]), "rb") as f:
            head = f.read(200)
        with open(os.path.join(self.inputs, "truncated.png"), "wb") as f:
            f.write(head)

    def tearDown(self):
        shutil.rmtree(self.work)

    def convert(self, name, output, *flags):
        subprocess.run([CONVERT, "convert", "-q", *flags, os.path.join(self.inputs, name), "-o", output],
                       check=True)
        with open(output, "rb") as f:
            return f.read()

    def test_a_folder_converts_to_the_bytes_of_convert_and_resumes(self):
        out = os.path.join(self.work, "out")
        report = quillmark.batch(self.inputs, out, client=self.client, format="svg", mode="color", colors=6)
        self.assertEqual(sorted(report.failed), sorted(os.path.join(self.inputs, n)
                                                       for n in ("notes.png", "truncated.png")))
        self.assertIn("not an image this program can read", report.failed[os.path.join(self.inputs, "notes.png")])
        self.assertEqual(len(report.converted), len(SAMPLES))
        for name in SAMPLES:
            stem = os.path.splitext(name)[0]
            expected = self.convert(name, os.path.join(self.work, stem + ".cli.svg"), "-m", "color", "-c", "6")
            with open(os.path.join(out, stem + ".svg"), "rb") as f:
                self.assertEqual(f.read(), expected, name)
        self.assertFalse(os.path.exists(os.path.join(out, "notes.svg")))

        again = quillmark.batch(self.inputs, out, client=self.client, format="svg", mode="color", colors=6)
        self.assertEqual(sorted(again.skipped), sorted(report.converted))
        self.assertEqual(again.converted, {})
        self.assertEqual(sorted(again.failed), sorted(report.failed))

        changed = quillmark.batch(self.inputs, out, client=self.client, format="svg", mode="color", colors=5)
        self.assertEqual(sorted(changed.converted), sorted(report.converted))
        self.assertEqual(changed.skipped, {})

    def test_a_replaced_input_or_a_removed_output_is_converted_again(self):
        out = os.path.join(self.work, "out")
        files = [os.path.join(self.inputs, n) for n in SAMPLES[:2]]
        first = quillmark.batch(files, out, client=self.client, format="dxf", mode="bw")
        self.assertEqual(len(first.converted), 2)
        os.remove(os.path.join(out, os.path.splitext(SAMPLES[0])[0] + ".dxf"))
        with open(files[1], "ab") as f:
            f.write(b"\0")
        second = quillmark.batch(files, out, client=self.client, format="dxf", mode="bw")
        self.assertEqual(sorted(second.converted), sorted(files))

    def test_two_inputs_of_one_name_are_not_written_over_each_other(self):
        jpeg = os.path.join(self.inputs, "logo-swirl-emblem.jpg")
        from PIL import Image

        Image.open(os.path.join(self.inputs, "logo-swirl-emblem.png")).convert("RGB").save(jpeg)
        png = os.path.join(self.inputs, "logo-swirl-emblem.png")
        out = os.path.join(self.work, "out")
        report = quillmark.batch([png, jpeg], out, client=self.client)
        self.assertEqual(list(report.converted), [png])
        self.assertIn("would be written twice", report.failed[jpeg])

    def test_a_scheduler_given_by_address_runs_the_same_batch(self):
        files = [os.path.join(self.inputs, n) for n in SAMPLES[:2]]
        by_client = quillmark.batch(files, os.path.join(self.work, "a"), client=self.client, mode="bw")
        by_address = quillmark.batch(files, os.path.join(self.work, "b"), client=self.cluster.scheduler_address,
                                     mode="bw")
        self.assertEqual(len(by_address.converted), 2)
        for path in files:
            with open(by_client.converted[path], "rb") as a, open(by_address.converted[path], "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_a_bad_option_is_refused_before_any_task(self):
        with self.assertRaises(quillmark.OptionError):
            quillmark.batch(self.inputs, os.path.join(self.work, "out"), client=self.client, colors=0)
        with self.assertRaises(quillmark.OptionError):
            quillmark.batch(self.inputs, os.path.join(self.work, "out"), client=self.client, format="png")


if __name__ == "__main__":
    unittest.main()
