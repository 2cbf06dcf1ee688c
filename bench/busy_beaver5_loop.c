/* The reference for the engine's speed: the five-state busy beaver hand-written for
 * itself alone, a switch on the state over a byte tape of the same circular length.
 * Prints the step count and the head, as a whole process to compare with nastro-run. */
#include <stdio.h>
#include <string.h>

#define TAPE 99999

static unsigned char tape[TAPE];

int main(void) {
  long steps = 0;
  int head = 0, state = 0; /* A B C D E, 5 = H */
  memset(tape, 0, sizeof tape);
  while (state != 5) {
    unsigned char *c = &tape[head];
    int move;
    switch (state * 2 + *c) {
      case 0: *c = 1; state = 1; move = 1; break;  /* A _ -> B 1 > */
      case 1: *c = 1; state = 2; move = -1; break; /* A 1 -> C 1 < */
      case 2: *c = 1; state = 2; move = 1; break;  /* B _ -> C 1 > */
      case 3: *c = 1; state = 1; move = 1; break;  /* B 1 -> B 1 > */
      case 4: *c = 1; state = 3; move = 1; break;  /* C _ -> D 1 > */
      case 5: *c = 0; state = 4; move = -1; break; /* C 1 -> E _ < */
      case 6: *c = 1; state = 0; move = -1; break; /* D _ -> A 1 < */
      case 7: *c = 1; state = 3; move = -1; break; /* D 1 -> D 1 < */
      case 8: *c = 1; state = 5; move = 1; break;  /* E _ -> H 1 > */
      default: *c = 0; state = 0; move = -1; break; /* E 1 -> A _ < */
    }
    head += move;
    if (head == TAPE) head = 0;
    if (head < 0) head = TAPE - 1;
    ++steps;
  }
  printf("passi: %ld\ntestina: %d\n", steps, head);
  return 0;
}
