string text = 'a', part, backPart, set = 'b', notSet;
void onCreate() {
  while (text.length() < 262144) text += text;
  part = text.substr(0, 131071) + 'b';
  backPart = 'b' + text.substr(0, 131071);
  while (set.length() < 131072) set += set;
  notSet = set + 'a';
}
void onProcess() {
  au.print('' + text.findFirst(part) + ' ' + text.findLast(backPart) + ' ' + text.findFirstOf(set) + ' ' +
           text.findLastOf(set) + ' ' + text.findFirstNotOf(notSet) + ' ' + text.findLastNotOf(notSet) + ' ' +
           text.split(part).length());
}
