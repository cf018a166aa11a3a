/* Defines the sample library's only function, which returns a constant. */
int sample_library_answer(void);
int sample_library_answer(void) {
    return 42;
}
