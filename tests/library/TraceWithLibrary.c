/* trace_with_library INPUT OUTPUT [NAME=VALUE ...]: traces INPUT with the options (NAME alone for a
 * switch) and writes OUTPUT in the format of its extension, through the library alone. */
#include <quillmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: trace_with_library INPUT OUTPUT [NAME=VALUE ...]\n");
        return 2;
    }
    qm_settings* settings = qm_settings_new();
    qm_result* result = NULL;
    int status = settings != NULL ? 0 : 1;
    for (int i = 3; i < argc && status == 0; ++i) {
        char* option = strdup(argv[i]);
        char* equals = option != NULL ? strchr(option, '=') : NULL;
        if (equals != NULL)
            *equals = '\0';
        status = option == NULL || qm_settings_set(settings, option, equals != NULL ? equals + 1 : NULL) != QM_OK;
        free(option);
    }
    if (status == 0)
        status = qm_trace_file(settings, argv[1], NULL, &result) != QM_OK
            || qm_write_file(result, settings, argv[2]) != QM_OK;
    if (status != 0)
        fprintf(stderr, "trace_with_library: %s\n", qm_last_error());
    qm_result_free(result);
    qm_settings_free(settings);
    return status;
}
