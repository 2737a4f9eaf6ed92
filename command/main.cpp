#include <cstdio>
int main() { std::fputs("Bad command or file name\n", stderr); return 1; }
