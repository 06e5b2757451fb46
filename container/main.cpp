// MOQ_Ornitone: the container application.
#include "container/ContainerProgram.h"

int main(int argc, char** argv) { return container::runContainerProgram(argc, argv); }
