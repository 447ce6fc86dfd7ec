// quillmark._quillmark: the C library's calls for the Python package, with the GIL released while
// the library traces or writes. Reads only quillmark.h.
#include "quillmark.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// The Python exception of each library status; filled when the module loads.
PyObject* g_errors[QM_ERROR_CANCELLED + 1] = {};

// Turns a library failure into the Python exception stored for that status, with the library's
// last error text as its message. Call it with the GIL held and before another library call can
// replace that text. The status must be one that addErrors filled; QM_OK has no exception.
[[noreturn]] void raiseFailure(qm_status status)
{
    PyErr_SetString(g_errors[status], qm_last_error());
    throw py::error_already_set();
}

// Touches the Python error state on failure, so callers that release the GIL run it only after the
// block holding the release has ended.
void check(qm_status status)
{
    if (status != QM_OK)
        raiseFailure(status);
}

struct SettingsFree {
    void operator()(qm_settings* settings) const { qm_settings_free(settings); }
};

class Settings {
public:
    // A null handle becomes std::bad_alloc, which pybind11 raises as MemoryError, so every
    // constructed object holds a usable handle.
    Settings() : m_settings(qm_settings_new())
    {
        if (!m_settings)
            throw std::bad_alloc();
    }
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        // Python's None arrives as an empty optional and reaches the library as a null pointer,
        // which keeps it distinct from an empty string.
        check(qm_settings_set(m_settings.get(), name.c_str(), value ? value->c_str() : nullptr));
    }
    const qm_settings* get() const { return m_settings.get(); }

private:
    std::unique_ptr<qm_settings, SettingsFree> m_settings;
};

struct CancelFree {
    void operator()(qm_cancel* cancel) const { qm_cancel_free(cancel); }
};

class Cancel {
public:
    Cancel() : m_cancel(qm_cancel_new())
    {
        if (!m_cancel)
            throw std::bad_alloc();
    }
    // Another Python thread can call this while a trace is running, because the trace functions
    // release the GIL for the library call.
    void raise() { qm_cancel_raise(m_cancel.get()); }
    bool raised() const { return qm_cancel_is_raised(m_cancel.get()) != 0; }
    qm_cancel* get() const { return m_cancel.get(); }

private:
    std::unique_ptr<qm_cancel, CancelFree> m_cancel;
};

qm_cancel* cancelOf(const std::optional<Cancel*>& cancel)
{
    // No flag can arrive in two forms, an empty optional or an optional holding a null pointer;
    // both give the library a null flag.
    return cancel && *cancel != nullptr ? (*cancel)->get() : nullptr;
}

const char* segmentKind(qm_segment_kind kind)
{
    switch (kind) {
    case QM_SEGMENT_START:
        return "start";
    case QM_SEGMENT_CORNER:
        return "corner";
    case QM_SEGMENT_CURVE:
        return "curve";
    }
    // Reached only for a value outside the three kinds; pointCount gives such a segment one point.
    return "unknown";
}

int pointCount(qm_segment_kind kind)
{
    // The number of x/y entries that path() reads from a segment: three for a curve, two for a
    // corner, one for a start.
    return kind == QM_SEGMENT_CURVE ? 3 : kind == QM_SEGMENT_CORNER ? 2 : 1;
}

struct ResultFree {
    void operator()(qm_result* result) const { qm_result_free(result); }
};

class Result {
public:
    // Takes ownership of the handle, which is freed together with this object.
    explicit Result(qm_result* result) : m_result(result) {}

    int32_t width() const { return qm_result_width(m_result.get()); }
    int32_t height() const { return qm_result_height(m_result.get()); }
    py::tuple counts() const
    {
        const qm_counts counts = qm_result_counts(m_result.get());
        return py::make_tuple(counts.layers, counts.outlines, counts.strokes, counts.segments);
    }

    // Each layer as (red, green, blue, alpha, stroked, line width, paths); each path as (closed,
    // segments); each segment as (kind, ((x, y), ...)).
    py::list layers() const
    {
        // Builds new Python lists and tuples on every call, so changing them leaves the result as
        // it was. The GIL stays held because each step creates Python objects.
        py::list layers;
        for (size_t l = 0; l < qm_result_layer_count(m_result.get()); ++l) {
            qm_layer layer;
            check(qm_result_layer(m_result.get(), l, &layer));
            py::list paths;
            for (size_t p = 0; p < layer.path_count; ++p)
                paths.append(path(l, p));
            layers.append(py::make_tuple(layer.red, layer.green, layer.blue, layer.alpha, layer.stroked != 0,
                                         layer.line_width, paths));
        }
        return layers;
    }

    py::bytes writeMemory(const Settings& settings, const std::string& format) const
    {
        unsigned char* data = nullptr;
        size_t size = 0;
        // Declared outside the block so that the status outlives the GIL release and check() can
        // raise with the GIL held again.
        qm_status status;
        {
            // Inside this block only C++ strings and library handles are used; no Python object
            // may be touched until it ends.
            py::gil_scoped_release release;
            status = qm_write_memory(m_result.get(), settings.get(), format.c_str(), &data, &size);
        }
        check(status);
        // Takes over the library's buffer before py::bytes copies it, so the buffer is released by
        // qm_free even when creating the bytes object throws.
        std::unique_ptr<unsigned char, decltype(&qm_free)> owned(data, qm_free);
        return py::bytes(reinterpret_cast<const char*>(data), size);
    }

    void writeFile(const Settings& settings, const std::string& path) const
    {
        qm_status status;
        {
            py::gil_scoped_release release;
            status = qm_write_file(m_result.get(), settings.get(), path.c_str());
        }
        check(status);
    }

private:
    py::tuple path(size_t layer, size_t index) const
    {
        // The count is asked for first, so the vector has room for exactly the segments that the
        // next call fills in.
        std::vector<qm_segment> segments(qm_result_segment_count(m_result.get(), layer, index));
        qm_result_segments(m_result.get(), layer, index, segments.data(), segments.size());
        py::list list;
        for (const qm_segment& segment : segments) {
            // Only the points that belong to the kind are passed on: a corner gives ((x0, y0),
            // (x1, y1)), a start just ((x0, y0),).
            py::tuple points(pointCount(segment.kind));
            for (int k = 0; k < pointCount(segment.kind); ++k)
                points[k] = py::make_tuple(segment.x[k], segment.y[k]);
            list.append(py::make_tuple(segmentKind(segment.kind), points));
        }
        return py::make_tuple(qm_result_path_closed(m_result.get(), layer, index) != 0, list);
    }

    std::unique_ptr<qm_result, ResultFree> m_result;
};

// An H x W grey, H x W x 3 RGB or H x W x 4 RGBA array of uint8 whose pixels lie side by side in
// each row; any other view is copied into such an array first.
Result tracePixels(const Settings& settings, py::array array, const std::optional<Cancel*>& cancel)
{
    // Other types are refused rather than converted: bool has kind 'b', int8 has kind 'i', and
    // uint16 has an item size of 2.
    if (array.dtype().kind() != 'u' || array.dtype().itemsize() != 1)
        throw py::type_error("the pixels must be an array of uint8, not " + std::string(py::str(array.dtype())));
    // Grey means exactly two dimensions; an H x W x 1 array is refused below.
    const bool grey = array.ndim() == 2;
    if (!grey && !(array.ndim() == 3 && (array.shape(2) == 3 || array.shape(2) == 4)))
        throw py::value_error("the pixels must be H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA)");
    if (array.size() == 0)
        throw py::value_error("the pixel array is empty");
    const py::ssize_t channels = grey ? 1 : array.shape(2);
    // True when the library can read the array in place. Gaps between rows are fine: a
    // 100-pixel-wide crop of a 640-pixel-wide RGB image has strides (1920, 3, 1) and passes. A
    // vertically flipped view has a negative row stride, and a view with its channels reversed has
    // a last stride of -1, so both are copied.
    const bool rowsOfPixels = array.strides(0) > 0 && array.strides(1) == channels && (grey || array.strides(2) == 1);
    // The channel count doubles as the format value, so the library's enum must keep 1, 3 and 4
    // for grey, RGB and RGBA.
    const auto format = static_cast<qm_pixel_format>(channels);
    qm_result* result = nullptr;
    // A picture past the size limit is refused in the library's words, before any copy is made and
    // before it reads a pixel.
    if (!qm_size_fits(array.shape(1), array.shape(0)))
        raiseFailure(qm_trace_pixels(settings.get(), static_cast<const unsigned char*>(array.data()),
                                     static_cast<int32_t>(std::min<py::ssize_t>(array.shape(1), INT32_MAX)),
                                     static_cast<int32_t>(std::min<py::ssize_t>(array.shape(0), INT32_MAX)), 0, format,
                                     nullptr, &result));
    // The copy replaces the parameter, which keeps its memory alive until the trace has returned.
    if (!rowsOfPixels)
        array = py::array::ensure(array, py::array::c_style);
    // Pointer and stride are read after the possible copy, since both differ in the new array.
    // Narrowing the sides to int32_t relies on the size check above.
    const auto* pixels = static_cast<const unsigned char*>(array.data());
    const auto height = static_cast<int32_t>(array.shape(0));
    const auto width = static_cast<int32_t>(array.shape(1));
    const auto stride = static_cast<size_t>(array.strides(0));
    qm_status status;
    {
        // The array parameter still holds its reference here, so the pixels outlive the call
        // although other Python threads may run. cancelOf reads only C++ pointers and needs no
        // GIL.
        py::gil_scoped_release release;
        status = qm_trace_pixels(settings.get(), pixels, width, height, stride, format, cancelOf(cancel), &result);
    }
    check(status);
    return Result(result);
}

Result traceFile(const Settings& settings, const std::string& path, const std::optional<Cancel*>& cancel)
{
    qm_result* result = nullptr;
    qm_status status;
    {
        // The path is already a C++ string, so reading and tracing the file need nothing from
        // Python.
        py::gil_scoped_release release;
        status = qm_trace_file(settings.get(), path.c_str(), cancelOf(cancel), &result);
    }
    check(status);
    return Result(result);
}

// Creates an exception class and publishes it in the module. bases is one class or a tuple of
// classes. The reference from the creation is never dropped, so the pointers kept in g_errors stay
// valid even if the module attribute is deleted.
PyObject* newError(py::module_& module, const char* name, PyObject* bases, const char* doc)
{
    // Named after the package, not this extension module, so a traceback shows for example
    // "quillmark.InputError".
    const std::string qualified = std::string("quillmark.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
    if (type == nullptr)
        throw py::error_already_set();
    module.add_object(name, py::handle(type));
    return type;
}

void addErrors(py::module_& module)
{
    // Created first because the other classes derive from it; catching Error therefore catches
    // every failure raised through g_errors.
    PyObject* base = newError(module, "Error", PyExc_Exception, "A failure of Quillmark.");
    // Pairs Error with a built-in class, so that "except ValueError" also catches an OptionError.
    // The tuple is a temporary that lives to the end of the full expression, long enough for
    // newError to use its ptr().
    const auto bases = [base](PyObject* other) { return py::make_tuple(py::handle(base), py::handle(other)); };
    g_errors[QM_ERROR_ARGUMENT]
        = newError(module, "OptionError", bases(PyExc_ValueError).ptr(), "A bad option, pixel array, format or index.");
    g_errors[QM_ERROR_INPUT]
        = newError(module, "InputError", bases(PyExc_OSError).ptr(), "A file that cannot be read as an image.");
    g_errors[QM_ERROR_TRACE] = newError(module, "TraceError", bases(PyExc_RuntimeError).ptr(),
                                        "A trace that failed, most often for memory.");
    g_errors[QM_ERROR_WRITE]
        = newError(module, "WriteError", bases(PyExc_OSError).ptr(), "An output that cannot be written.");
    // Has no built-in partner: a handler for OSError or RuntimeError does not swallow a
    // cancellation.
    g_errors[QM_ERROR_CANCELLED] = newError(module, "Cancelled", base, "A trace stopped by its cancel flag.");
}

} // namespace

PYBIND11_MODULE(_quillmark, module)
{
    module.doc() = "The C library libquillmark for the quillmark package; use the package's functions.";
    // Runs before any function is registered, so g_errors is filled by the time a call can fail.
    addErrors(module);
    module.def("version", &qm_version);
    module.def("help_text", &qm_settings_help);
    module.def("formats", [] {
        std::vector<std::string> names;
        // The library ends its list of names with a null pointer instead of giving a count.
        for (size_t i = 0; qm_format_name(i) != nullptr; ++i)
            names.emplace_back(qm_format_name(i));
        return names;
    });
    py::class_<Settings>(module, "Settings").def(py::init<>()).def("set", &Settings::set);
    // The method is exposed as "raise_" because raise is a keyword in Python.
    py::class_<Cancel>(module, "Cancel")
        .def(py::init<>())
        .def("raise_", &Cancel::raise)
        .def_property_readonly("raised", &Cancel::raised);
    // Has no init, so Python obtains a Result only from trace_pixels or trace_file.
    py::class_<Result>(module, "Result")
        .def_property_readonly("width", &Result::width)
        .def_property_readonly("height", &Result::height)
        .def("counts", &Result::counts)
        .def("layers", &Result::layers)
        .def("write_memory", &Result::writeMemory)
        .def("write_file", &Result::writeFile);
    module.def("trace_pixels", &tracePixels, py::arg("settings"), py::arg("array"), py::arg("cancel") = py::none());
    module.def("trace_file", &traceFile, py::arg("settings"), py::arg("path"), py::arg("cancel") = py::none());
}
