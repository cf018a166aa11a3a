// The library that carries the test resources has one ordinary function, like any library; nothing in
// the test program calls it, so its resources must reach the program on their own.
namespace rescomp_test {
int Anchor() {
    return 0;
}
} // namespace rescomp_test
