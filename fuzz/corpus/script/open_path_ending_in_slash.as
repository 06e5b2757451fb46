void onCreate(){
  file f;
  au.print("open " + f.open("/tmp/nope/", "w"));
}
void onMIDIEvents(){} void onParameterEvents(){} void onProcess(){}
