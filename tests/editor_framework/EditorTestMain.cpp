/*
 * Runs the editor test suite through runEditorTests, passing the command line on and returning its
 * exit status.
 */
#include "editor/EditorTestEnvironment.h"

int main(int argc, char** argv) {
    return runEditorTests(argc, argv);
}
