#include <iostream>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::cout << "too few arguments" << std::endl;
    return 2;
  }
  return 0;
}
