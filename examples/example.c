/* example INPUT OUTPUT: traces INPUT with the default settings and writes OUTPUT in the format of its
 * extension (.pdf, .ai, .svg, .dxf). Build: cc example.c $(pkg-config --cflags --libs quillmark) */
#include <quillmark.h>

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: example INPUT OUTPUT\n");
        return 2;
    }
    qm_settings* settings = qm_settings_new();
    qm_result* result = NULL;
    int status = 1;
    if (settings != NULL && qm_trace_file(settings, argv[1], NULL, &result) == QM_OK
        && qm_write_file(result, settings, argv[2]) == QM_OK) {
        qm_counts counts = qm_result_counts(result);
        printf("%s -> %s: %zu layers, %zu outlines, %zu segments (quillmark %s)\n", argv[1], argv[2], counts.layers,
               counts.outlines, counts.segments, qm_version());
        status = 0;
    } else {
        fprintf(stderr, "example: %s\n", qm_last_error());
    }
    qm_result_free(result);
    qm_settings_free(settings);
    return status;
}
