void onCreate(){
  file f;
  au.print("open w " + f.open("/tmp/exist.txt/", "w")); au.print("write " + f.writeString("OVER")); f.close();
  file r; au.print("open r " + r.open("/tmp/exist.txt/", "r")); au.print("read " + r.readString(10)); r.close();
}
void onMIDIEvents(){} void onParameterEvents(){} void onProcess(){}
