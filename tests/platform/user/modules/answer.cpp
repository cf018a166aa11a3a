// A tiny shared library for the module tests. It is built twice; each copy answers its own number under
// the same exported names, so a test can tell which one a procedure came from.
extern "C" __attribute__((visibility("default"))) int Answer() {
    return ANSWER;
}
