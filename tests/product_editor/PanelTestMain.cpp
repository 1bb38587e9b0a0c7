// Panel tests load the bundle's images.
#include "editor/EditorTestEnvironment.h"

int main(int argc, char** argv) {
    return runEditorTests(argc, argv, VMC_BUNDLE_RESOURCES);
}
