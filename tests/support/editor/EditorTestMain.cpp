// The main of the editor test binaries that load no bundle images (vmc_test_editor_main).
#include "editor/EditorTestEnvironment.h"

int main(int argc, char** argv) {
    return runEditorTests(argc, argv);
}
